#include "ScreenBench.h"

#include "CategoryTree.h"
#include "DataGrid.h"
#include "Goods.h"
#include "MainDM.h"
#include "Member.h"
#include "RecordTable.h"
#include "Timer.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The statement read into memory, every row and column, as the plain reference.
int readAll(const QString &sql)
{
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
    w->repaint();
    QCoreApplication::processEvents();
}

} // namespace

void RunScreenBenches(int reps)
{
    const QString goodsSql =
        QStringLiteral("select g.*, t.typename, b.brandname from goods g left join goodstype t"
                       " on t.typeno=g.typeno left join brand b on b.brandno=g.brandno order by g.spno");
    int plain = 0;

    // Opening the catalogue page: tree filled, first category listed, painted; against
    // reading that category's goods.
    const QString first = QStringLiteral("(select min(typeno) from goodstype)");
    const QString firstSql = QStringLiteral("select g.*, t.typename, b.brandname from goods g left join goodstype t"
                                            " on t.typeno=g.typeno left join brand b on b.brandno=g.brandno"
                                            " where g.typeno like %1 || '%' order by g.spno")
                                 .arg(first);
    PrintResult({QStringLiteral("Catalogue page opened (first category listed)"),
                 MedianMs(
                     [] {
                         TfrmGoods w;
                         w.resize(1280, 800);
                         w.show();
                         paint(&w);
                     },
                     reps),
                 MedianMs([&] { plain = readAll(firstSql); }, reps)});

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
                             QStringLiteral("select m.*, t.typename, coalesce(m.qcscore,0)+coalesce(m.hjscore,0)"
                                            " from member m left join membertype t on t.typeno=m.typeno"
                                            " order by m.membercode"));
                     },
                     reps)});
    if (rows != plain)
        std::printf("  MISMATCH: %d vs %d rows\n", rows, plain);
}
