// Main of the GL device's tests: Mesa's shader cache goes to the build folder (never the
// user's), and the rasterizer gets two threads, as ctest runs these tests side by side.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(ZT_SANITIZED)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 1);
  setenv("LP_NUM_THREADS", "2", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__) || defined(ZT_SANITIZED)
  // Leaks are checked here, before the exit handlers (the driver's among them) tear down threads
  // and libraries the check would otherwise stop and scan half-gone.
  __lsan_do_leak_check();
#endif
  return result;
}
