#pragma once
// Help codes ("拼音简码") made from names: the first letter of each character's pinyin.

#include <QString>

namespace Pinyin {
// 可口可乐 → "KKKL"; Latin letters and digits are kept and upper-cased (full-width ones as
// their plain forms), every other character (spaces, punctuation, unknown) is left out.
QString Initials(const QString &name);
} // namespace Pinyin
