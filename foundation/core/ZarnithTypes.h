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

// The engine's plain int, as test and tool code spells it.
typedef int32 ZPInt;

// Engine wide text is UTF-16 on every platform; wchar_t is 32-bit here, so it is never used
// for engine text.
typedef char16_t ZChar;
typedef char16_t ZPWChar;

static_assert(sizeof(ZChar) == 2, "engine wide text is 16-bit");
