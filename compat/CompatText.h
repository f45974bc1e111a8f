// UTF-8 <-> UTF-16, for the places where text crosses into or out of the process (file names,
// the terminal, the environment, the command line). The one codec of the code base.
//
// Unpaired surrogates and malformed bytes become U+FFFD; a malformed sequence is replaced as a
// whole (its lead and the continuation bytes that were valid), never decoded in part.
#pragma once

#include <cstdint>
#include <string>

std::string CFWideToUtf8(const char16_t* inText);
std::u16string CFUtf8ToWide(const char* inText);

// Bounded forms for fixed buffers: the text is cut at a whole character so that it fits with
// its terminator. They return the bytes (units) written, terminator excluded; a buffer of
// size 0 is left untouched.
int32_t CFWideToUtf8(const char16_t* inText, char* outDest, int32_t inDestSize);
int32_t CFUtf8ToWide(const char* inText, char16_t* outDest, int32_t inDestLen);
