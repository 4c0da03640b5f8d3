/*
 * Builds spreadsheets of generated goods and members with libxlsxwriter in a temporary folder,
 * then times importing them into the open shop against reading the same file's cells alone. Each
 * import is timed twice in a row: the first run adds every row and the second finds them all and
 * updates them. The rows added are deleted between runs, outside the timing. Wall-clock medians go
 * through PrintResult, and processor time and the peak resident memory are printed beside them.
 */
#include "ImportBench.h"

#include "ImportRun.h"
#include "SheetReader.h"
#include "Sql.h"
#include "Timer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <xlsxwriter.h>

namespace {

// `n` new goods in the catalogue's columns, as a shop's spreadsheet program would save them
// (strings in the shared table, prices as numbers, codes and barcodes as text).
bool writeGoodsFile(const QString &path, int n)
{
    // Returns false both when the workbook cannot be created and when closing it (which writes the
    // file) fails, so the caller sees every write error at one check.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    const char *titles[] = {"商品编码", "商品名称", "商品型号", "商品单位", "拼音简码", "商品条码", "商品类别",
                            "品牌",     "进货单价", "销售单价", "零售单价", "会员单价", "单品积分", "备注"};
    for (int c = 0; c < 14; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    // Row 0 holds the titles, so goods start at row 1. For i = 1234 the code is IM001234, the
    // barcode 69 followed by 00000001234, and the category 小类5-4-3 (1+4, 1+123%10, 1+12%10).
    // Columns 4 and 13 stay empty.
    for (int i = 1; i <= n; ++i) {
        auto text = [&](int col, const QString &s) {
            worksheet_write_string(ws, lxw_row_t(i), lxw_col_t(col), s.toUtf8().constData(), nullptr);
        };
        text(0, QStringLiteral("IM%1").arg(i, 6, 10, QLatin1Char('0')));
        text(1, QStringLiteral("导入商品%1").arg(i));
        text(2, QStringLiteral("%1ml").arg(100 + i % 900));
        text(3, QStringLiteral("瓶"));
        text(5, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
        text(6, QStringLiteral("小类%1-%2-%3").arg(1 + i % 10).arg(1 + i / 10 % 10).arg(1 + i / 100 % 10));
        text(7, QStringLiteral("品牌%1").arg(1 + i % 200));
        // The four prices differ only by their column: for i = 1234, (1234 % 500) / 10.0 is 23.4,
        // so columns 8 to 11 hold 32.4, 33.4, 34.4 and 35.4.
        for (int c = 8; c < 12; ++c)
            worksheet_write_number(ws, lxw_row_t(i), lxw_col_t(c), 1 + (i % 500) / 10.0 + c, nullptr);
        // Column 12 cycles through 0, 1 and 2.
        worksheet_write_number(ws, lxw_row_t(i), 12, i % 3, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// `n` new members with their type by name, opening points and spending, as a member list
// exported from another program would hold them.
bool writeMembersFile(const QString &path, int n, const QString &type)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    const char *titles[] = {"会员卡号", "会员名称", "会员类别", "性别", "联系电话", "初始积分", "累计消费金额"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    // Converted once outside the loop, because every row carries the same type name.
    const QByteArray typeName = type.toUtf8();
    for (int i = 1; i <= n; ++i) {
        auto text = [&](int col, const QString &s) {
            worksheet_write_string(ws, lxw_row_t(i), lxw_col_t(col), s.toUtf8().constData(), nullptr);
        };
        text(0, QStringLiteral("IMM%1").arg(i, 6, 10, QLatin1Char('0')));
        text(1, QStringLiteral("导入会员%1").arg(i));
        worksheet_write_string(ws, lxw_row_t(i), 2, typeName.constData(), nullptr);
        // Odd rows get 男 and even rows get 女. Opening points run 0 to 99, and spending for i =
        // 1234 is 234 × 1.5 = 351.
        text(3, i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        text(4, QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
        worksheet_write_number(ws, lxw_row_t(i), 5, i % 100, nullptr);
        worksheet_write_number(ws, lxw_row_t(i), 6, (i % 1000) * 1.5, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Members imported and imported again (every one changed in place), against reading the file.
void runMembersImport(const QString &dir, int members, int reps)
{
    const QString file = dir + QStringLiteral("/members.xlsx");
    // The type name is the first member type by typeno, so the file names a type the shop already
    // has.
    const QString type = SqlQuery::scalar(QStringLiteral("select typename from membertype order by typeno")).toString();
    if (!writeMembersFile(file, members, type)) {
        std::printf("  import: could not write the members file\n");
        return;
    }
    const double readMs =
        MedianMs([&] { SheetReader::Read(file, [](int, const QList<SheetCell> &) { return true; }); }, reps);
    ImportOptions o;
    o.kind = ImportKind::Members;
    o.dryRun = false;
    ImportResult done, again;
    QList<double> times, updateTimes;
    // Needs reps of at least one, or the medians below would index an empty list. The caller
    // passes slow, which is never below one.
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        done = Import::Run(file, o);
        times << t.nsecsElapsed() / 1e6;
        t.restart();
        again = Import::Run(file, o);
        updateTimes << t.nsecsElapsed() / 1e6;
        // Removing the IMM-coded members makes the next first import add all of them again, so the
        // added count is checked against a fresh table each time.
        SqlQuery::run(QStringLiteral("delete from member where membercode like 'IMM%'"));
    }
    std::sort(times.begin(), times.end());
    std::sort(updateTimes.begin(), updateTimes.end());
    PrintResult({QStringLiteral("Import %1 members from .xlsx, stored (vs reading its cells)").arg(members),
                 times.at(times.size() / 2), readMs});
    if (!done.ok || done.added != members)
        std::printf("  MISMATCH: members import %s, %d added\n", qPrintable(done.error), done.added);
    PrintResult({QStringLiteral("Import %1 members from .xlsx again, all updated (vs reading its cells)").arg(members),
                 updateTimes.at(updateTimes.size() / 2), readMs});
    if (!again.ok || again.updated != members)
        std::printf("  MISMATCH: members import again %s, %d updated\n", qPrintable(again.error), again.updated);
}

// Reads the process's peak resident size in kB from the Linux VmHWM line, for example "VmHWM:
// 123456 kB" gives 123456. Returns -1 where the file or the line is missing.
long peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

// The temporary folder and both spreadsheets in it are removed when this function returns.
void RunImportBenches(int goods, int reps)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    if (!writeGoodsFile(file, goods)) {
        std::printf("  import: could not write the file\n");
        return;
    }
    // The peak of memory from here on: the import's, not the file writer's.
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    // Imports are timed fewer times than reps: 21 gives 3 runs, and anything below 14 gives one.
    const int slow = qMax(1, reps / 7);
    // Processor time as well: on a busy machine the wall clock also counts the other programs.
    auto cpu = [](const std::function<void()> &fn) {
        const std::clock_t c = std::clock();
        fn();
        return double(std::clock() - c) / CLOCKS_PER_SEC;
    };
    qint64 cells = 0;
    double cpuRead = 0, cpuDry = 0, cpuStored = 0;
    const double readMs = MedianMs(
        [&] {
            // The count is reset on each run, so the printed total is one reading of the file and
            // not a sum over runs.
            cells = 0;
            cpuRead = cpu([&] {
                SheetReader::Read(file, [&](int, const QList<SheetCell> &row) {
                    cells += row.size();
                    return true;
                });
            });
        },
        slow);
    // The options are left at their defaults here, and dryRun is switched off only after this
    // timing.
    ImportOptions o;
    ImportResult dry;
    PrintResult({QStringLiteral("Import %1 goods from .xlsx, dry run (vs reading its cells)").arg(goods),
                 MedianMs([&] { cpuDry = cpu([&] { dry = Import::Run(file, o); }); }, slow), readMs});
    // The dry run still reports how many rows it would add, so that count must equal the number
    // written.
    if (!dry.ok || dry.added != goods)
        std::printf("  MISMATCH: dry run %s, %d to add, %d problems\n", qPrintable(dry.error), dry.added,
                    int(dry.problems.size()));
    o.dryRun = false;
    ImportResult done, again;
    // The same file imported a second time changes every goods it added. The imported goods
    // are taken out again between runs, outside the timing.
    QList<double> times, updateTimes;
    double cpuUpdated = 0;
    for (int i = 0; i < slow; ++i) {
        QElapsedTimer t;
        t.start();
        // cpuStored and cpuUpdated keep only the last run's processor time, while the wall times
        // are collected for their medians.
        cpuStored = cpu([&] { done = Import::Run(file, o); });
        times << t.nsecsElapsed() / 1e6;
        t.restart();
        cpuUpdated = cpu([&] { again = Import::Run(file, o); });
        updateTimes << t.nsecsElapsed() / 1e6;
        SqlQuery::run(QStringLiteral("delete from goods where spno like 'IM%'"));
    }
    std::sort(times.begin(), times.end());
    std::sort(updateTimes.begin(), updateTimes.end());
    PrintResult({QStringLiteral("Import %1 goods from .xlsx, stored (vs reading its cells)").arg(goods),
                 times.at(times.size() / 2), readMs});
    if (!done.ok || done.added != goods)
        std::printf("  MISMATCH: import %s, %d added\n", qPrintable(done.error), done.added);
    PrintResult({QStringLiteral("Import %1 goods from .xlsx again, all updated (vs reading its cells)").arg(goods),
                 updateTimes.at(updateTimes.size() / 2), readMs});
    if (!again.ok || again.updated != goods)
        std::printf("  MISMATCH: import again %s, %d updated\n", qPrintable(again.error), again.updated);
    // Each processor time is divided by the time spent reading the cells, giving how many times
    // that reading each step costs.
    std::printf("  processor time: reading %.2f s, dry run %.2f s (%.2fx), stored %.2f s (%.2fx), updated %.2f s "
                "(%.2fx)\n",
                cpuRead, cpuDry, cpuDry / cpuRead, cpuStored, cpuStored / cpuRead, cpuUpdated, cpuUpdated / cpuRead);
    std::printf("  (%lld cells read; peak resident while reading and importing %ld MB)\n", cells,
                peakResidentKb() / 1024);
    // The members file goes into the same temporary folder and uses the reduced repeat count.
    runMembersImport(dir.path(), 10000, slow);
}
