#pragma once
// Small shared helpers: numbers and text, money rounding, category code rules,
// key names of the till, dates as the database stores them, the program folder.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace MyFun {

// Raised when a text is not a number (TextToInt, TextToFloat).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

int TextToInt(const QString &text);
double TextToFloat(const QString &text);
QString PadNumber(qint64 n, int width);

// Rounds x to `digits` decimals: the value is taken to 15 significant decimal digits and
// then rounded half away from zero, so 2.675 gives 2.68 and 1.005 gives 1.01.
double RoundMoney(int digits, double x);
// x rounded as RoundMoney and written with exactly `digits` decimals, no separators.
QString FormatFixed(int digits, double x);

double VarToFloatDef(const QVariant &v);
QString VarToStrDef(const QVariant &v);

// Category code rule: level count and the characters of each level.
struct CodeRule {
    int levels = 0;
    int len[6] = {0, 0, 0, 0, 0, 0};
};

QString CodeRuleMask(const CodeRule &rule);
int CodeLevel(const QString &code, const CodeRule &rule);
QString ParentCode(const QString &code, const CodeRule &rule);
bool IsValidCode(const QString &code, const CodeRule &rule);
// Position of the first code in node order that equals `code` exactly; -1 when none.
int FindNodeByCode(const QStringList &codesInNodeOrder, const QString &code);

// Key names stored for till functions and payment methods; Qt key codes, 0 for no key.
int KeyNameToCode(const QString &name);
// "Shift" 0, "Alt" 1, "Ctrl" 2, anything else 255.
int ShiftNameToIndex(const QString &name);
// The characters that act only as till function keys.
bool IsTillKeyChar(QChar c);

// Dates travel to and from the database as text "yyyy-MM-dd HH:mm:ss".
QString DateTimeText(const QDateTime &dt);
QString DateText(const QDate &d); // the day at 00:00:00
QString DayStartText(const QDate &d);
QString DayEndText(const QDate &d); // the day at 23:59:59
QDateTime TextToDateTime(const QString &text);

// Folder of the program (JXC_HOME when set), without trailing separator.
QString ProgramDir();
// The shop database: <program folder>/data/tesjxc.db
QString DatabasePath();

} // namespace MyFun
