// Member variables reached by name, index and dotted path, values as numbers and text, and
// comparison of values by primitive code. The operations are members of the type objects
// (Reflection.h); this header adds what their callers pass and get back.
#pragma once

#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

#include <cstdint>

// What ZCMemberVar::GetAddress gives for an element a dynamic array does not have.
#define ZO_NO_ELEMENT (reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0)))
// The base address that asks ZORecord::MemberVarToString for the text of a zero value.
#define ZO_ZERO_VALUE_BASE (reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0)))
