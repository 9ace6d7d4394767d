// UTF-8 helpers for interface text: decoding to code points and editing by whole characters.
//
// Malformed bytes decode as U+FFFD one byte at a time, so a damaged text still shows and never makes a
// loop stall; encoding never produces surrogates or values above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui::utf8 {

// Decodes the character starting at `pos` and moves `pos` past it.
char32_t Next(std::string_view text, size_t& pos);
std::u32string Decode(std::string_view text);
void Append(std::string& out, char32_t c);
std::string Encode(std::u32string_view text);
// Number of characters (code points).
size_t Length(std::string_view text);
// Byte offset of character `index` (the text's size when past the end).
size_t OffsetOf(std::string_view text, size_t index);

}  // namespace engine::ui::utf8
