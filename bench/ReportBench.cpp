#include "ReportBench.h"

#include "MainDM.h"
#include "RecordTable.h"
#include "Report.h"
#include "RetailReports.h"
#include "Timer.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

void RunReportBenches(int reps, const QString &only)
{
    ReportFilter year;
    year.sdt = QDate(2026, 1, 1);
    year.edt = QDate(2026, 12, 31);
    const int slow = qMax(1, reps / 7);
    // What a report of the year would cost if it came from the lines: every line of the year
    // read once, with its goods and type.
    int lines = 0;
    const double readLines = MedianMs(
        [&] {
            QSqlQuery q(TdmMain::db());
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select d.spno, m.djtype, d.sl, d.je, d.cbje from djm m cross join djd d"
                                  " on m.pid=d.pid where m.djdate between '2026-01-01 00:00:00'"
                                  " and '2026-12-31 23:59:59'"));
            std::vector<QVariant> cells;
            lines = 0;
            while (q.next()) {
                for (int c = 0; c < 5; ++c)
                    cells.push_back(q.value(c));
                ++lines;
            }
        },
        slow);
    std::printf("Reports over 2026 (reading its %d lines once: %.0f ms)\n", lines, readLines);
    QTemporaryDir dir;
    for (const auto &[name, title] : Reports::ExportNames()) {
        if (!only.isEmpty() && name != only)
            continue;
        Report r;
        const double computed = MedianMs([&] { Reports::Run(name, year, &r); }, slow);
        // As jxc-admin writes it, and as a screen asks for it: a long list straight from its
        // statement.
        ReportFilter paged = year;
        paged.paged = true;
        // As a screen shows it: the report put in its table, and the cells of the rows a grid
        // shows first read (a long list: its count and sums, then its first page).
        // The tables shown are let go after the timing, as a screen keeps its list.
        std::vector<std::unique_ptr<RecordTable>> tables;
        const double shown = MedianMs(
            [&] {
                Report onScreen;
                Reports::Run(name, paged, &onScreen);
                tables.push_back(std::make_unique<RecordTable>());
                RecordTable &table = *tables.back();
                table.setFields(onScreen.recordFields());
                if (onScreen.isPaged())
                    table.loadPaged(onScreen.paged);
                else
                    table.loadRows(onScreen.fields(), std::move(onScreen.rows));
                for (int row = 0; row < qMin(table.rows(), 60); ++row)
                    for (int f = 0; f < table.fieldCount(); ++f)
                        table.value(row, f);
            },
            slow);
        tables.clear();
        QString why;
        auto exported = [&](const QString &suffix, bool (*write)(const Report &, const QString &, QString *,
                                                                   qsizetype *)) {
            return MedianMs(
                [&] {
                    Report out;
                    Reports::Run(name, paged, &out);
                    write(out, dir.filePath(name + suffix), &why, nullptr);
                },
                slow);
        };
        const double csv = exported(QStringLiteral(".csv"), ReportText::WriteCsv);
        const double xlsx = exported(QStringLiteral(".xlsx"), ReportText::WriteXlsx);
        if (!why.isEmpty())
            std::printf("  FAILED %s: %s\n", qPrintable(name), qPrintable(why));
        const QString what = QStringLiteral("%1 %2, %3 rows").arg(name, title).arg(r.rows.size());
        PrintResult({what + QStringLiteral(": computed"), computed, readLines});
        PrintResult({what + QStringLiteral(": on screen"), shown, readLines});
        PrintResult({what + QStringLiteral(": exported as csv"), csv, readLines});
        PrintResult({what + QStringLiteral(": exported as xlsx"), xlsx, readLines});
    }
}
