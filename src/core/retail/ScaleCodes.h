#pragma once
// Bar codes printed by label scales (GS1 in-store prefixes 20–29): the rules that say where a
// code carries the goods code (the goods' spno, leading zeros kept) and the amount in fen, the
// weight in grams or both, and reading a scanned code by them.

#include "CheckResult.h"

#include <QList>
#include <QString>
#include <optional>

struct ScaleRule {
    qint64 ruleid = 0;
    QString rulename;
    QString prefix;                           // "21"
    int codelen = 13;                         // digits of the whole code, the check digit included
    int spnopos = 3, spnolen = 5;             // positions count from 1
    QString valuekind = QStringLiteral("JE"); // "JE" amount, "ZL" weight, "JEZL" both
    int jepos = 8, jelen = 5, jedec = 2;
    int zlpos = 13, zllen = 5, zldec = 3;
    bool checkdigit = true; // the last digit is an EAN check digit
    bool stopped = false;

    bool hasAmount() const { return valuekind.startsWith(QLatin1String("JE")); }
    bool hasWeight() const { return valuekind.endsWith(QLatin1String("ZL")); }
};

// What a label says.
struct ScaleLabel {
    QString spno;
    std::optional<double> amount;   // yuan
    std::optional<double> weightKg; // kilograms
};

namespace ScaleCodes {

enum class Reading {
    NotALabel, // no rule in use fits the code
    Label,     // read
    BadCheck,  // a rule fits but the check digit is wrong: "条码校验错误"
};

// The rules in use, by number. Raises DbError.
QList<ScaleRule> Rules(bool withStopped = false);
// Reads `code` by the first rule (by number) whose prefix and length it has.
Reading Read(const QString &code, const QList<ScaleRule> &rules, ScaleLabel *out);
// EAN/GS1 check digit of the digits before it (weights 3, 1, 3, … from the right).
int CheckDigit(const QString &digits);

// The quantity a label's amount buys at `price`: amount ÷ price to 3 decimals, halves away from 0.
double QuantityFor(double amount, double price);

// Before a rule is stored: its refusals name the field to focus.
CheckResult Save(ScaleRule &rule, EditMode mode);
CheckResult Delete(qint64 ruleid, const Answers &yes = {});

} // namespace ScaleCodes
