/*
 * AddCostDoc writes one djm header and then one djd row per line under the same pid, and
 * AddOpening writes a single opening row. The header total is the plain, unrounded sum of the line
 * amounts, and the document number is the pid as text. Lines are numbered from 1 in list order. An
 * empty batch code is bound as NULL in both functions.
 */
#pragma once
// Documents for the costing and report tests, written straight into the tables with the
// columns costing reads (amount, unit cost, batch code) and a date and time of their own.

#include "TestDb.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct CostLine {
    QString spno;
    double sl = 0;
    double je = 0;
    QVariant inprice = QVariant(); // empty: none stored
    QString pccode = QString();
    double zkd = 0;
};

struct CostDoc {
    qint64 pid = 0;
    QString djtype;
    QString djdate; // "yyyy-MM-dd HH:mm:ss"
    QList<CostLine> lines;
};
// These declarations let CostDoc and lists of it be used as QTest data columns.
Q_DECLARE_METATYPE(CostDoc)
Q_DECLARE_METATYPE(QList<CostDoc>)

inline void AddCostDoc(const CostDoc &d)
{
    // The total is left unrounded so that it equals exactly the amounts the lines are given.
    double total = 0;
    for (const CostLine &l : d.lines)
        total += l.je;
    TestDb::exec(
        QStringLiteral(
            "insert into djm(pid, djtype, djno, djdate, psn_dj, hjje) values(:pid, :t, :no, :d, 'admin', :je)"),
        {{QStringLiteral(":pid"), d.pid},
         {QStringLiteral(":t"), d.djtype},
         {QStringLiteral(":no"), QString::number(d.pid)},
         {QStringLiteral(":d"), d.djdate},
         {QStringLiteral(":je"), total}});
    int xh = 0;
    for (const CostLine &l : d.lines) {
        ++xh;
        // The price is derived as amount over quantity, so a quantity of 4 with an amount of 10
        // gives 2.5; a zero quantity gives a price of 0 and avoids the division.
        TestDb::exec(QStringLiteral("insert into djd(pid, xh, spno, sl, price, je, inprice, pccode, zkd)"
                                    " values(:pid, :xh, :sp, :sl, :pr, :je, :ip, :pc, :zkd)"),
                     {{QStringLiteral(":pid"), d.pid},
                      {QStringLiteral(":xh"), xh},
                      {QStringLiteral(":sp"), l.spno},
                      {QStringLiteral(":sl"), l.sl},
                      {QStringLiteral(":pr"), l.sl != 0 ? l.je / l.sl : 0.0},
                      {QStringLiteral(":je"), l.je},
                      {QStringLiteral(":ip"), l.inprice},
                      {QStringLiteral(":pc"), l.pccode.isEmpty() ? QVariant() : QVariant(l.pccode)},
                      {QStringLiteral(":zkd"), l.zkd}});
    }
}

inline void AddOpening(const QString &spno, double qcsl, double qcje, const QString &pccode = QString())
{
    TestDb::exec(QStringLiteral("insert into bala(spno, qcsl, qcje, pccode) values(:sp, :sl, :je, :pc)"),
                 {{QStringLiteral(":sp"), spno},
                  {QStringLiteral(":sl"), qcsl},
                  {QStringLiteral(":je"), qcje},
                  {QStringLiteral(":pc"), pccode.isEmpty() ? QVariant() : QVariant(pccode)}});
}
