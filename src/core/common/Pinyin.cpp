/*
 * Builds help codes by keeping digits and Latin letters upper-cased and taking table initials for
 * other characters.
 */
#include "Pinyin.h"

#include "PinyinTable.h"

#include <QList>

namespace Pinyin {

QString Initials(const QString &name)
{
    QString out;
    for (const uint c : name.toUcs4()) {
        char32_t ch = c;
        // Full-width forms shift by 0xFEE0, so U+FF21 becomes 'A'.
        if (ch >= 0xFF01 && ch <= 0xFF5E) // full-width ASCII forms
            ch -= 0xFEE0;
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')) {
            out += QChar(char16_t(ch));
        } else if (ch >= 'a' && ch <= 'z') {
            out += QChar(char16_t(ch - 'a' + 'A'));
        } else {
            const char letter = PinyinTable::Initial(ch);
            // The table's ' ' marks no reading, and such characters are dropped.
            if (letter != ' ')
                out += QLatin1Char(letter);
        }
    }
    return out;
}

} // namespace Pinyin
