// Fixed-width integer types and the engine's wide character.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t int8;
typedef std::uint8_t uint8;
typedef std::int16_t int16;
typedef std::uint16_t uint16;
typedef std::int32_t int32;
typedef std::uint32_t uint32;
typedef std::int64_t int64;
typedef std::uint64_t uint64;

// The engine's 32-bit value types, as reflected code and parameter blocks spell them. The
// truth value is a 32-bit integer (any non-zero value is true), never C++ bool.
typedef int32 ZPInt;
typedef uint32 ZPUInt;
typedef float ZPFloat;
typedef int32 ZPBool;
static_assert(sizeof(ZPFloat) == 4 && sizeof(ZPBool) == 4, "32-bit value types");

// Engine wide text is UTF-16 on every platform; wchar_t is 32-bit here, so it is never used
// for engine text.
typedef char16_t ZChar;
typedef char16_t ZPWChar;

static_assert(sizeof(ZChar) == 2, "engine wide text is 16-bit");
