/*
 * Data-driven Qt Test cases for the MyFun helpers: text-to-number conversion, zero padding, money
 * rounding and fixed formatting, hierarchical code rules, key-name lookup and date-time text. Each
 * _data slot builds a table with QTest::addColumn and newRow. The slot of the same name then runs
 * once per row and pulls the columns with QFETCH. Slots without a _data partner check their cases
 * inline. Bad text is expected to throw ConversionError rather than return a flag.
 */
#include "MyFun.h"

#include <QtTest>
#include <cmath>

using namespace MyFun;

class TestMyFun : public QObject {
    Q_OBJECT
private slots:
    void textToInt_data();
    void textToInt();
    void textToFloat();
    void padNumber();
    void roundMoney_data();
    void roundMoney();
    void formatFixed();
    void codeRules_data();
    void codeRules();
    void codeRuleMask();
    void findNodeByCode();
    void keyNames_data();
    void keyNames();
    void shiftAndTillKeys();
    void dateTexts();
};

// Rows with ok false carry a value of 0 that is never compared; only a throw is expected for them.
// Empty and all-blank text both give 0, so surrounding blanks are dropped before the digits are
// read.
void TestMyFun::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("blanks around") << " 7 " << true << 7;
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("only blanks") << "   " << true << 0;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("letters after") << "7a" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
}

void TestMyFun::textToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The ok column chooses between comparing the parsed value and expecting ConversionError.
    if (ok)
        QCOMPARE(TextToInt(text), value);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, TextToInt(text));
}

// Only a dot is accepted as decimal separator, so "1,5" throws. "inf" must also throw, so a
// non-finite result is refused rather than returned.
void TestMyFun::textToFloat()
{
    QCOMPARE(TextToFloat(" 2.5 "), 2.5);
    QCOMPARE(TextToFloat(""), 0.0);
    QVERIFY_THROWS_EXCEPTION(ConversionError, TextToFloat("1,5"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, TextToFloat("abc"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, TextToFloat("inf"));
}

// Padding only adds leading zeros up to the width and never cuts digits: 1234567 at width 6 stays
// seven digits, and width 0 leaves the number as it is.
void TestMyFun::padNumber()
{
    QCOMPARE(PadNumber(42, 6), QStringLiteral("000042"));
    QCOMPARE(PadNumber(1234567, 6), QStringLiteral("1234567"));
    QCOMPARE(PadNumber(100, 2), QStringLiteral("100"));
    QCOMPARE(PadNumber(5, 0), QStringLiteral("5"));
}

void TestMyFun::roundMoney_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.344 down") << 2.344 << 2.34;
    QTest::newRow("2.346 up") << 2.346 << 2.35;
    // 3 * 2.346 is 7.038, so this row checks the rounding of a computed product, not only of a
    // literal.
    QTest::newRow("3 x 2.346") << 3 * 2.346 << 7.04;
    // Binary formatting alone would give 2.67, 1.00 and 0.28: the cashier expects halves up.
    QTest::newRow("2.675 half up") << 2.675 << 2.68;
    QTest::newRow("1.005 half up") << 1.005 << 1.01;
    QTest::newRow("0.285 half up") << 0.285 << 0.29;
    // Halves go away from zero, so -2.675 becomes -2.68, mirroring the positive case.
    QTest::newRow("negative half away from zero") << -2.675 << -2.68;
    // 1.15 * 3 is not exactly 3.45 in binary; the expected 3.45 shows that the rounding absorbs
    // that error.
    QTest::newRow("1.15 x 3 sale line") << 1.15 * 3 << 3.45;
    QTest::newRow("tiny rounds to zero") << 0.004 << 0.0;
    QTest::newRow("exactly half a cent") << 0.005 << 0.01;
    QTest::newRow("whole") << 12.0 << 12.0;
    QTest::newRow("large amount") << 123456789.125 << 123456789.13;
    // A value near the double limit must come back unchanged, not as infinity.
    QTest::newRow("huge stays") << 1e308 << 1e308;
}

void TestMyFun::roundMoney()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    // Every row rounds to 2 places; the first argument is the number of places.
    QCOMPARE(RoundMoney(2, x), expected);
}

void TestMyFun::formatFixed()
{
    // FormatFixed rounds halves up like RoundMoney, so 2.675 prints 2.68, and 2.5 at zero places
    // prints 3.
    QCOMPARE(FormatFixed(2, 2.675), QStringLiteral("2.68"));
    QCOMPARE(FormatFixed(2, 3), QStringLiteral("3.00"));
    // -0.001 rounds to zero and must print without a minus sign.
    QCOMPARE(FormatFixed(2, -0.001), QStringLiteral("0.00"));
    QCOMPARE(FormatFixed(2, 1234567.5), QStringLiteral("1234567.50"));
    QCOMPARE(FormatFixed(0, 2.5), QStringLiteral("3"));
}

// codeRules sets three levels of two characters each, so the running lengths are 2, 4 and 6. A
// code's level is the position of its length among those sums. Lengths between or beyond them give
// level 0, an empty parent and an invalid code.
void TestMyFun::codeRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("valid");
    QTest::newRow("level 1") << "01" << 1 << "" << true;
    QTest::newRow("level 2") << "0102" << 2 << "01" << true;
    QTest::newRow("level 3") << "010203" << 3 << "0102" << true;
    QTest::newRow("between levels") << "010" << 0 << "" << false;
    QTest::newRow("too long") << "01020304" << 0 << "" << false;
    QTest::newRow("empty") << "" << 0 << "" << false;
    QTest::newRow("single char") << "1" << 0 << "" << false;
}

void TestMyFun::codeRules()
{
    // The rule is filled by hand: levels is the level count and len holds each level's length,
    // indexed from 0.
    CodeRule rule;
    rule.levels = 3;
    rule.len[0] = rule.len[1] = rule.len[2] = 2;
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(QString, parent);
    QFETCH(bool, valid);
    QCOMPARE(CodeLevel(code, rule), level);
    QCOMPARE(ParentCode(code, rule), parent);
    QCOMPARE(IsValidCode(code, rule), valid);
}

void TestMyFun::codeRuleMask()
{
    CodeRule rule;
    rule.levels = 3;
    rule.len[0] = 2;
    rule.len[1] = 2;
    rule.len[2] = 3;
    // The mask has one star per character of each level, each group followed by a blank: lengths
    // 2, 2, 3 give "** ** *** ".
    QCOMPARE(CodeRuleMask(rule), QStringLiteral("** ** *** "));
    // Uneven levels: the parent drops the last level's own characters.
    QCOMPARE(ParentCode(QStringLiteral("0102003"), rule), QStringLiteral("0102"));
    // A default-constructed CodeRule yields an empty mask.
    QCOMPARE(CodeRuleMask(CodeRule()), QString());
}

void TestMyFun::findNodeByCode()
{
    // The list holds "0101" twice, and the expected index 1 shows that the first match wins.
    // Matching is exact, so a trailing blank finds nothing and gives -1.
    const QStringList codes{"01", "0101", "02", "0101"};
    QCOMPARE(FindNodeByCode(codes, "0101"), 1);
    QCOMPARE(FindNodeByCode(codes, "03"), -1);
    QCOMPARE(FindNodeByCode(codes, "01 "), -1);
}

// Names match exactly and with case: F1 to F12 map to Qt key codes. F0, F13, lower-case forms and
// any name outside the table give 0.
void TestMyFun::keyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("F1") << "F1" << int(Qt::Key_F1);
    QTest::newRow("F12") << "F12" << int(Qt::Key_F12);
    QTest::newRow("F13 none") << "F13" << 0;
    QTest::newRow("f1 lower case") << "f1" << 0;
    QTest::newRow("F0") << "F0" << 0;
    QTest::newRow("plus") << "+" << int(Qt::Key_Plus);
    QTest::newRow("star") << "*" << int(Qt::Key_Asterisk);
    QTest::newRow("slash") << "/" << int(Qt::Key_Slash);
    QTest::newRow("DEL") << "DEL" << int(Qt::Key_Delete);
    QTest::newRow("del lower") << "del" << 0;
    QTest::newRow("ESC") << "ESC" << int(Qt::Key_Escape);
    QTest::newRow("[") << "[" << int(Qt::Key_BracketLeft);
    QTest::newRow("]") << "]" << int(Qt::Key_BracketRight);
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("other") << "Enter" << 0;
}

void TestMyFun::keyNames()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QCOMPARE(KeyNameToCode(name), key);
}

void TestMyFun::shiftAndTillKeys()
{
    QCOMPARE(ShiftNameToIndex("Shift"), 0);
    QCOMPARE(ShiftNameToIndex("Alt"), 1);
    QCOMPARE(ShiftNameToIndex("Ctrl"), 2);
    // Only "Shift", "Alt" and "Ctrl" map, to 0, 1 and 2; wrong case or empty text gives 255.
    QCOMPARE(ShiftNameToIndex("ctrl"), 255);
    QCOMPARE(ShiftNameToIndex(""), 255);
    // The five characters * + / [ ] are till keys, the same symbols KeyNameToCode accepts. Minus,
    // equals, a letter, a digit and a blank are not.
    for (QChar c : QStringLiteral("*+/[]"))
        QVERIFY(IsTillKeyChar(c));
    for (QChar c : QStringLiteral("-=a1 "))
        QVERIFY(!IsTillKeyChar(c));
}

void TestMyFun::dateTexts()
{
    // DateText and DayEndText give the first and the last second of the day as yyyy-MM-dd
    // HH:mm:ss. TextToDateTime also accepts a bare date and reads it as midnight.
    const QDate d(2026, 3, 1);
    QCOMPARE(DateText(d), QStringLiteral("2026-03-01 00:00:00"));
    QCOMPARE(DayEndText(d), QStringLiteral("2026-03-01 23:59:59"));
    QCOMPARE(DateTimeText(QDateTime(d, QTime(9, 5, 7))), QStringLiteral("2026-03-01 09:05:07"));
    QCOMPARE(TextToDateTime("2026-03-01 09:05:07"), QDateTime(d, QTime(9, 5, 7)));
    QCOMPARE(TextToDateTime("2026-03-01"), QDateTime(d, QTime(0, 0)));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMyFun)
#include "tst_MyFun.moc"
