#pragma once
// First letters of the pinyin readings of Chinese characters, for help codes.

namespace PinyinTable {
// 'A'..'Z' for a character with a known reading, ' ' otherwise.
char Initial(char32_t c);
} // namespace PinyinTable
