// jxc-admin: the administrator's command-line companion, also used by scripts.
//   jxc-admin init-db PATH       create the database of a new shop (never overwrites)
//   jxc-admin reorganise PATH    rebuild the stock balances from the documents
//   jxc-admin sell-test PATH --count N [--seed S]
//                                N random sales through the till's own save; after each commit
//                                one line "saved PID DJNO HJJE" (for crash tests of the save)

#include "CbFun.h"
#include "Checkout.h"
#include "MainDM.h"
#include "MyFun.h"
#include "RetailSale.h"
#include "Schema.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

static QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}
static QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

static int usage()
{
    err() << "用法 / usage:\n"
             "  jxc-admin init-db PATH      创建新的店铺数据库（不覆盖已有文件）\n"
             "  jxc-admin reorganise PATH   库存整理：按单据重算库存\n"
             "  jxc-admin sell-test PATH --count N [--seed S]\n"
             "                              用前台零售的保存随机保存 N 张零售单\n";
    err().flush();
    return 2;
}

static int initDb(const QString &path)
{
    QString why;
    if (!Schema::CreateShopDatabase(path, &why)) {
        err() << "创建数据库失败(" << why << ")\n";
        return 1;
    }
    out() << "已创建数据库：" << path << "\n";
    return 0;
}

static int reorganise(const QString &path)
{
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    try {
        const int added = CbFun::ReorganiseStock();
        const qint64 rows = SqlQuery::scalar(QStringLiteral("select count(*) from bala")).toLongLong();
        out() << "整理成功：新增库存行 " << added << "，共重算 " << rows << " 种商品的库存\n";
        return 0;
    } catch (const DbError &e) {
        err() << "整理失败(" << e.message() << ")\n";
        return 1;
    }
}

// One random sale as a cashier could make it: goods, quantities, rates, gifts and returns, a
// member or none, paid in cash or by another method, with or without change.
static Checkout makeSale(RetailSale &sale, QRandomGenerator &rnd, const QStringList &goods, const QStringList &members,
                         const QList<FuncButton> &methods)
{
    if (!members.isEmpty() && rnd.bounded(2) == 0)
        sale.ChooseMember(members[rnd.bounded(static_cast<int>(members.size()))]);
    const int lines = 1 + rnd.bounded(8);
    for (int i = 0; i < lines; ++i) {
        sale.AddLine(goods[rnd.bounded(static_cast<int>(goods.size()))]);
        sale.ApplyQuantity(RetailSale::Mode::Line, 1 + rnd.bounded(5));
        const int what = rnd.bounded(10);
        if (what == 0)
            sale.MarkGift();
        else if (what == 1)
            sale.MarkReturn();
        else if (what == 2)
            sale.ApplyDiscountRate(RetailSale::Mode::Line, 0.5 + rnd.bounded(50) / 100.0);
    }
    Checkout c(sale.header().hjje);
    const double due = c.due();
    if (due > 0.005 && !methods.isEmpty() && rnd.bounded(2) == 0) {
        const FuncButton &m = methods[rnd.bounded(static_cast<int>(methods.size()))];
        // Part of the amount, all of it, or more than all of it.
        const double part = MyFun::RoundMoney(2, due * (0.3 + rnd.bounded(100) / 100.0));
        if (m.item.code == Checkout::Cash)
            c.PayCash(part);
        else
            c.PayByMethod(m.item, part);
    }
    // Checkout closes only through a payment: a sale of 0 or a refund is paid in cash too.
    if (!c.covered() || c.rows().isEmpty()) {
        const double rest = c.cashDefault();
        c.PayCash(rest > 0 ? MyFun::RoundMoney(2, rest + rnd.bounded(3) * 10) : rest);
    }
    if (!c.covered())
        c.PayCash(c.cashDefault());
    return c;
}

static int sellTest(const QString &path, const QStringList &options)
{
    qint64 count = -1;
    quint32 seed = QRandomGenerator::global()->generate();
    for (int i = 0; i + 1 < options.size(); i += 2) {
        bool ok = false;
        if (options[i] == QLatin1String("--count"))
            count = options[i + 1].toLongLong(&ok);
        else if (options[i] == QLatin1String("--seed"))
            seed = options[i + 1].toUInt(&ok);
        if (!ok)
            return usage();
    }
    if (count < 0 || options.size() % 2 != 0)
        return usage();

    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    try {
        QStringList goods, members;
        SqlQuery g(QStringLiteral("select spno from goods order by spno"));
        for (g.exec(); g.next();)
            goods << g.toString(0);
        SqlQuery m(QStringLiteral("select membercode from member order by membercode"));
        for (m.exec(); m.next();)
            members << m.toString(0);
        if (goods.isEmpty()) {
            err() << "店铺没有商品，无法测试\n";
            return 1;
        }
        const QList<FuncButton> methods = Checkout::LoadMethodButtons();
        Session session{QStringLiteral("001"), SqlQuery::scalar(QStringLiteral("select opername from operator"
                                                                                " where operno='001'"))
                                                   .toString()};
        if (session.operName.isEmpty())
            session.operName = QStringLiteral("admin");
        QRandomGenerator rnd(seed);
        err() << "seed " << seed << "\n";
        err().flush();
        RetailSale sale;
        for (qint64 n = 0; n < count; ++n) {
            sale.NewDocument(session);
            const Checkout checkout = makeSale(sale, rnd, goods, members, methods);
            const CheckResult r = sale.SaveDocument(session, checkout);
            if (!r.ok()) {
                err() << r.message << "\n";
                return 1;
            }
            const SavedSale &s = sale.saved();
            out() << "saved " << s.pid << ' ' << s.djno << ' ' << MyFun::FormatFixed(2, s.hjje) << '\n';
            out().flush();
            std::fflush(stdout);
        }
        return 0;
    } catch (const DbError &e) {
        err() << "测试失败(" << e.message() << ")\n";
        return 1;
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int rc = 0;
    if (args.size() == 2 && args[0] == QLatin1String("init-db"))
        rc = initDb(args[1]);
    else if (args.size() == 2 && args[0] == QLatin1String("reorganise"))
        rc = reorganise(args[1]);
    else if (args.size() >= 2 && args[0] == QLatin1String("sell-test"))
        rc = sellTest(args[1], args.mid(2));
    else
        rc = usage();
    out().flush();
    err().flush();
    return rc;
}
