/*
 * Times the shop's screens from a user action (query button, tree choice, header click, moving to
 * a row) until the grid is painted, each against the matching plain SQL statement read fully into
 * memory. longLists opens the goods, member, retail-document and stock screens one after another,
 * each in its own scope, so the window is destroyed before the next resident-memory reading.
 * RunScreenBenches runs longLists on the SQLite shop first, then times the catalogue and member
 * screens, and optionally runs longLists again on a PostgreSQL copy before reconnecting to the
 * SQLite file. Row counts of screen and statement are compared, and a difference is printed as
 * MISMATCH.
 */
#include "ScreenBench.h"

#include "CategoryTree.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "DjLsQry.h"
#include "DocTypes.h"
#include "Goods.h"
#include "GoodsFind.h"
#include "GridExport.h"
#include "GridPrinter.h"
#include "KcQry.h"
#include "MainDM.h"
#include "Member.h"
#include "RecordTable.h"
#include "ServerShop.h"
#include "Timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The member list as the plainest statement reads it.
QString plainMembers()
{
    // The points column adds the opening and accumulated scores, with a null on either side
    // counted as 0.
    return QStringLiteral("select m.*, t.typename, coalesce(m.qcscore,0)+coalesce(m.hjscore,0)"
                          " from member m left join membertype t on t.typeno=m.typeno order by m.membercode");
}

// The statement read into memory, every row and column, as the plain reference.
int readAll(const QString &sql)
{
    // Forward-only, so the driver need not keep rows already passed. Every cell is kept in the
    // vector, so the reference includes the cost of holding the whole result. The row count is
    // returned to check the screens against, and a failed statement gives 0 rows.
    QSqlQuery q(TdmMain::db());
    q.setForwardOnly(true);
    q.exec(sql);
    const int cols = q.record().count();
    std::vector<QVariant> cells;
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            cells.push_back(q.value(c));
        ++n;
    }
    return n;
}

// Median time of `fn` over `reps` runs, each after an untimed `setup`.
double MedianAfter(const std::function<void()> &setup, const std::function<void()> &fn, int reps)
{
    // Each run is timed alone with MedianMs(fn, 1), and the median of those runs is returned. reps
    // must be at least one, or indexing the empty vector is out of range.
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        setup();
        times.push_back(MedianMs(fn, 1));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Paints the visible part of a grid now, as the screen shows it.
void paint(QWidget *w)
{
    // repaint paints at once, and processEvents then runs events already queued, so work they
    // trigger falls inside the caller's timing.
    w->repaint();
    QCoreApplication::processEvents();
}

// The resident memory of this process, in MB.
double residentMb()
{
    // Same parsing as the VmRSS line, "VmRSS:   204800 kB" gives 200.0 MB. Returns 0 where /proc
    // cannot be read.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs `work` (an export or a print with its progress window) and presses 取消 a second into
// it: the time from the press until the work has returned, in ms.
double cancelAfterASecond(const std::function<void()> &work)
{
    // The single-shot timer can fire only while work is running the event loop, for example while
    // its progress window processes events. The timer is destroyed on return, so it never fires
    // after work has returned.
    QElapsedTimer sincePress;
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [&sincePress] {
        // Only a visible progress window with a child button named btnCancel is pressed. If none
        // is found, sincePress stays invalid and the result is -1, the same as when the work ends
        // within the second.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(w); progress && progress->isVisible())
                if (auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("btnCancel"))) {
                    sincePress.start();
                    cancel->click();
                }
    });
    press.start(1000);
    work();
    return sincePress.isValid() ? double(sincePress.elapsed()) : -1.0;
}

// The long lists of the shop open on `engine`: the whole catalogue and the unfiltered stock
// query, each read a page at a time; opened, moved to the last row and sorted by name. The
// resident memory is taken before the plain statements (each read into memory) run as the
// reference.
void longLists(const QString &engine, int reps)
{
    // The reading before any screen is built is the baseline that the later readings in the
    // printout are compared with.
    const double before = residentMb();
    int goodsRows = 0, stockRows = 0;
    double goodsOpen = 0, goodsLast = 0, stockOpen = 0, stockSorted = 0, stockLast = 0, afterStock = 0;
    {
        TfrmGoods goods;
        goods.resize(1400, 900);
        goods.show();
        paint(&goods);
        // Choosing the first child before each run makes choosing the root a real change, so every
        // timed run fills the whole list again.
        goodsOpen = MedianAfter([&] { goods.tv->SelectFirstChildOrRoot(); },
                                [&] {
                                    goods.tv->SelectCode(QString());
                                    paint(goods.grid);
                                    goodsRows = goods.qryGoods->rows();
                                },
                                reps);
        // Each time on a list just opened: the last page is read, not found held.
        goodsLast = MedianAfter(
            [&] {
                // The list is reopened before each move, so the last page is read from the
                // database each time rather than found already loaded.
                goods.tv->SelectFirstChildOrRoot();
                goods.tv->SelectCode(QString());
                paint(goods.grid);
            },
            [&] {
                goods.grid->setCurrentRow(goodsRows - 1);
                paint(goods.grid);
            },
            reps);
    }
    const double afterGoods = residentMb();

    // Scrolling up ten pages from the middle of the goods list: each page read on from the
    // first key of the page below it, against each skipped to from the nearer end.
    auto scrollUp = [&](bool seekable) {
        return MedianMs(
            [&] {
                // Each run builds its own paged source and table, so no page read by an earlier
                // run is reused. The only change between the two calls is whether the list may be
                // read on from a page's first key.
                PagedSource list = GoodsFind::List(QString(), QString());
                list.seekable = seekable;
                RecordTable t;
                t.loadPaged(list);
                const int middle = t.rows() / 2;
                // Starts at the middle row and steps up one page at a time, at most ten pages,
                // stopping before a negative row. Reading one cell per page loads that page.
                for (int r = middle; r > middle - 10 * RecordTable::PageRows && r >= 0; r -= RecordTable::PageRows)
                    t.value(r, 0);
            },
            reps);
    };
    const double seekUp = scrollUp(true), skipUp = scrollUp(false);
    // The member list and a year of retail sales (零售单据查询), each opened and moved to its
    // last row; memory after each.
    int memberRows = 0, saleRows = 0;
    double membersOpen = 0, membersLast = 0, salesOpen = 0, salesLast = 0, afterMembers = 0, afterSales = 0;
    {
        TfrmMember members;
        members.resize(1400, 900);
        members.show();
        paint(&members);
        // Pressing 查询 reruns the query each time, so no untimed setup is needed between runs.
        membersOpen = MedianMs(
            [&] {
                members.btnQuery->click();
                paint(members.gridMember);
                memberRows = members.qryMember->rows();
            },
            reps);
        membersLast = MedianAfter(
            [&] {
                members.btnQuery->click();
                paint(members.gridMember);
            },
            [&] {
                members.gridMember->setCurrentRow(memberRows - 1);
                paint(members.gridMember);
            },
            reps);
        // Read while the member window still exists, so the figure includes the list it holds.
        afterMembers = residentMb();
    }
    const QDate yearStart(2026, 1, 1);
    {
        TfrmDjLsQry sales;
        sales.resize(1400, 900);
        sales.show();
        paint(&sales);
        // The date range covers the whole of 2026, from 1 January to 31 December, matching the
        // half-open range of the reference statement below.
        sales.range()->setDates(yearStart, yearStart.addYears(1).addDays(-1));
        salesOpen = MedianMs(
            [&] {
                sales.btnQueryClick();
                paint(sales.grid());
                saleRows = sales.rows().rows();
            },
            reps);
        salesLast = MedianAfter(
            [&] {
                sales.btnQueryClick();
                paint(sales.grid());
            },
            [&] {
                sales.grid()->setCurrentRow(saleRows - 1);
                paint(sales.grid());
            },
            reps);
        afterSales = residentMb();
    }
    {
        TfrmKcQry stock;
        stock.resize(1400, 900);
        stock.show();
        paint(&stock);
        stockOpen = MedianMs(
            [&] {
                stock.btnQueryClick();
                paint(stock.grid());
                stockRows = stock.rows().rows();
            },
            reps);
        // The column is looked up once by field name, and each timed run emits the header's click
        // signal for it as a user's click would.
        const int name = stock.grid()->columnOf(QStringLiteral("spname"));
        stockSorted = MedianMs(
            [&] {
                emit stock.grid()->horizontalHeader()->sectionClicked(name);
                paint(stock.grid());
            },
            reps);
        stockLast = MedianAfter(
            [&] {
                stock.btnQueryClick();
                paint(stock.grid());
            },
            [&] {
                // The untimed query before each run puts the grid back at its start, so every run
                // moves to the middle row, stockRows / 2, afresh.
                stock.grid()->setCurrentRow(stockRows / 2);
                paint(stock.grid());
            },
            reps);
        afterStock = residentMb(); // the list alone: the export and the print below hold their own
        // The whole list written out once, and 取消 pressed a second into writing it again.
        QTemporaryDir dir;
        QElapsedTimer t;
        t.start();
        QString why;
        // why is shared by the export and the print, and each failure is printed as soon as it
        // happens.
        if (!WriteGridToXlsx(stock.grid(), dir.filePath(QStringLiteral("kc.xlsx")), &why))
            std::printf("  FAILED: %s\n", qPrintable(why));
        const double exported = t.elapsed();
        t.start();
        if (!stock.printer()->printToPdf(dir.filePath(QStringLiteral("kc.pdf")), &why))
            std::printf("  FAILED: %s\n", qPrintable(why));
        const double printed = t.elapsed();
        // Taken after the full print, so it is the page count of the whole stock list.
        const int pages = stock.printer()->pageCount();
        // Both cancelled runs write to different files from the full runs, and the temporary
        // folder removes all four files when the block ends.
        const double stopExport =
            cancelAfterASecond([&] { WriteGridToXlsx(stock.grid(), dir.filePath(QStringLiteral("c.xlsx"))); });
        const double stopPrint =
            cancelAfterASecond([&] { stock.printer()->printToPdf(dir.filePath(QStringLiteral("c.pdf"))); });
        // -1: the work ended before the second was up.
        auto stopped = [](double ms) {
            return ms < 0 ? QStringLiteral("(done within 1 s)") : QStringLiteral("%1 ms").arg(ms, 0, 'f', 0);
        };
        std::printf("  %s: stock query exported as xlsx %.0f ms, printed to PDF (%d pages) %.0f ms; 取消 stops the"
                    " export in %s, the print in %s\n",
                    qPrintable(engine), exported, pages, printed, qPrintable(stopped(stopExport)),
                    qPrintable(stopped(stopPrint)));
    }
    // Taken after the stock window and the temporary folder are gone.
    const double afterOutput = residentMb();

    // The reference statements run only after every screen is closed, and plain is reused for each
    // row count in turn.
    int plain = 0;
    PrintResult({engine + QStringLiteral(": goods list, all goods opened (paged)"), goodsOpen,
                 MedianMs(
                     [&] {
                         plain = readAll(QStringLiteral("select g.*, t.typename, b.brandname from goods g"
                                                        " left join goodstype t on t.typeno=g.typeno"
                                                        " left join brand b on b.brandno=g.brandno"
                                                        " order by g.spno"));
                     },
                     reps)});
    if (goodsRows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", goodsRows, plain);
    PrintResult({engine + QStringLiteral(": stock query, all goods with their sums (paged)"), stockOpen,
                 MedianMs(
                     [&] {
                         plain = readAll(QStringLiteral(
                             "select b.*, g.spname, g.spmodal, g.spdw, t.typename from bala b join goods g"
                             " on b.spno=g.spno left join goodstype t on g.typeno=t.typeno"
                             " order by g.typeno, b.spno"));
                     },
                     reps)});
    if (stockRows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", stockRows, plain);
    PrintResult({engine + QStringLiteral(": member list, all members opened (paged)"), membersOpen,
                 MedianMs(
                     [&] {
                         plain = readAll(
                             plainMembers());
                     },
                     reps)});
    if (memberRows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", memberRows, plain);
    PrintResult({engine + QStringLiteral(": retail documents of a year opened (paged)"), salesOpen,
                 MedianMs(
                     [&] {
                         // Only the document headers are read, one row per retail document, with
                         // the year as a half-open range so times late on 31 December are
                         // included.
                         plain = readAll(QStringLiteral("select m.djdate, m.djno, m.hjje, m.skje, m.zlje, m.psn_dj,"
                                                        " m.membercode, m.score, m.pid from djm m"
                                                        " where m.djtype='%1' and m.djdate >= '2026-01-01'"
                                                        " and m.djdate < '2027-01-01' order by m.djdate, m.pid")
                                             .arg(DocTypes::Retail));
                     },
                     reps)});
    if (saleRows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", saleRows, plain);
    std::printf("  %s: member list to its last row %.1f ms (%d members), resident %.0f MB after it; retail documents"
                " to their last row %.1f ms (%d sales), resident %.0f MB after them\n",
                qPrintable(engine), membersLast, memberRows, afterMembers, salesLast, saleRows, afterSales);
    PrintResult({engine + QStringLiteral(": goods list scrolled up 10 pages from its middle (read on from keys"
                                         " / skipped to)"),
                 seekUp, skipUp});
    std::printf("  %s: goods list to its last row %.1f ms; stock query sorted by name %.1f ms, to its middle row"
                " %.1f ms\n",
                qPrintable(engine), goodsLast, stockSorted, stockLast);
    std::printf("  %s: resident %.0f MB before the lists, %.0f MB after the goods list, %.0f MB after the stock"
                " query, %.0f MB after its export and print\n",
                qPrintable(engine), before, afterGoods, afterStock, afterOutput);
}

} // namespace

// The SQLite timings come first and need the shop already connected. When both paths are given,
// the PostgreSQL pass follows, and the SQLite file is reconnected at the end.
void RunScreenBenches(int reps, const QString &sqliteFile, const QString &pgSocketDir)
{
    // First, while nothing else has been read into memory.
    longLists(QStringLiteral("SQLite"), reps);

    const QString goodsSql =
        QStringLiteral("select g.*, t.typename, b.brandname from goods g left join goodstype t"
                       " on t.typeno=g.typeno left join brand b on b.brandno=g.brandno order by g.spno");
    int plain = 0;

    // Opening the catalogue page: tree filled, first category listed, painted; against
    // reading that category's goods.
    const QString first = QStringLiteral("(select min(typeno) from goodstype)");
    // The first category is the smallest typeno, and the LIKE prefix also takes in every category
    // whose number starts with it.
    const QString firstSql = QStringLiteral("select g.*, t.typename, b.brandname from goods g left join goodstype t"
                                            " on t.typeno=g.typeno left join brand b on b.brandno=g.brandno"
                                            " where g.typeno like %1 || '%' order by g.spno")
                                 .arg(first);
    PrintResult({QStringLiteral("Catalogue page opened (first category listed)"),
                 MedianMs(
                     [] {
                         // The window is built and destroyed inside every run, so each run pays
                         // for filling the tree and listing the first category.
                         TfrmGoods w;
                         w.resize(1280, 800);
                         w.show();
                         paint(&w);
                     },
                     reps),
                 MedianMs([&] { plain = readAll(firstSql); }, reps)});

    // This window stays open for the root timing below and lives until the function returns.
    TfrmGoods goods;
    goods.resize(1280, 800);
    goods.show();
    paint(&goods);
    int rows = 0;
    const double root = MedianAfter([&] { goods.tv->SelectFirstChildOrRoot(); },
                                    [&] {
                                        goods.tv->SelectCode(QString());
                                        paint(goods.grid);
                                        rows = goods.qryGoods->rows();
                                    },
                                    reps);
    PrintResult({QStringLiteral("Catalogue, root category chosen (all goods shown)"), root,
                 MedianMs([&] { plain = readAll(goodsSql); }, reps)});
    if (rows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", rows, plain);

    TfrmMember members;
    members.resize(1280, 800);
    members.show();
    paint(&members);
    PrintResult({QStringLiteral("Member list, 查询 with no filter (details too)"),
                 MedianMs(
                     [&] {
                         members.btnQuery->click();
                         paint(members.gridMember);
                         rows = members.qryMember->rows();
                     },
                     reps),
                 MedianMs(
                     [&] {
                         plain = readAll(
                             plainMembers());
                     },
                     reps)});
    if (rows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", rows, plain);

    if (pgSocketDir.isEmpty() || sqliteFile.isEmpty())
        return;
    // A shop already on the server (a postgresql:// address) is used as it is; otherwise this
    // one is copied there first and dropped afterwards.
    const bool given = pgSocketDir.startsWith(QLatin1String("postgresql://"));
    // An empty server address means the copy failed. The server part is then skipped, but the
    // SQLite file is still reconnected below.
    const QString server = given ? pgSocketDir : CopyShopToServer(sqliteFile, pgSocketDir);
    TdmMain *dm = TdmMain::instance();
    // Disconnecting before setPath makes the next connect use the new address.
    dm->Disconnect();
    if (!server.isEmpty()) {
        dm->setPath(server);
        if (dm->ConnectDatabase())
            longLists(QStringLiteral("PostgreSQL"), reps);
        else
            std::printf("  FAILED: %s\n", qPrintable(dm->connectError()));
        // A server given by address is only disconnected, while a copy made here is dropped with
        // its database.
        if (given)
            dm->Disconnect();
        else
            DropServerShop(server);
    }
    // Restores the main connection to the SQLite shop whether or not the server pass ran.
    dm->setPath(sqliteFile);
    dm->ConnectDatabase();
}
