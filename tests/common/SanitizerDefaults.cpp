// Defaults of the sanitizers' runtime for the test programs (ASAN_OPTIONS, read after these,
// still wins).
//
// intercept_tls_get_addr=0: the runtime records the dynamic thread-local blocks of libraries
// loaded at run time (here the GL driver's LLVM, 24 bytes a thread) by guessing their bounds from
// a header glibc has not written since 2.25. When such a block, now a plain malloc, starts 16 bytes
// into a page, the runtime takes the allocator's own chunk header for that header (start 0x13e9,
// size 0x1800001102), and the leak check's tracer dies scanning that range ("Tracer caught signal
// 11: addr=0x13f0"). Whether it hits depends only on where the heap puts that block, so it came
// and went with the shader cache, the test filter and the environment. Nothing is lost: every
// block the guess misses is recorded with size 0 and never scanned, so with this off the leak
// check works as in every run that passed; the blocks are heap blocks and checked as such.
#if defined(ZT_SANITIZED)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
  return "intercept_tls_get_addr=0";
}
#endif
