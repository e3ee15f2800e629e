// The program's one 8-bit ("ANSI") code page: Windows-1252, with the five bytes that code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) mapped to the C1 controls of the same value, so that every
// byte has a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv527::chartstate {

char16_t ansiToUtf16(uint8_t byte);
std::u16string ansiToUtf16(const uint8_t* bytes, size_t count);

}  // namespace kv527::chartstate
