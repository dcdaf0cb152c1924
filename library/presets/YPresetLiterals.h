// The short forms the preset classes use for keys and texts written as literals.
#pragma once

#include "core/YHashedKey.h"
#include "core/YString.h"

namespace YPresetLiterals
{
inline YHashedKey Key(const char* name) { return YHashedKey::FromLiteral(name); }
inline YString Text(const char* text) { return YString::FromCString(text); }
}  // namespace YPresetLiterals
