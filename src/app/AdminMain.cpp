// jxc-admin: the administrator's command-line companion, also used by scripts.
//   jxc-admin init-db PATH       create the database of a new shop (never overwrites)
//   jxc-admin reorganise PATH    rebuild the stock balances from the documents
//   jxc-admin backup PATH DIR    back the shop up into DIR (a nightly job); prints the archive
//   jxc-admin restore PATH FILE  put a backup archive back (checked first; the data stay on failure)
//   jxc-admin cost-calc PATH     calculate the costs of the shop's next month (a monthly job)
//   jxc-admin export REPORT --from DATE --to DATE [--format xlsx|csv] [--out FILE] [--db PATH]
//                                write a report's rows (the screen's, filters left empty)
//   jxc-admin import / template / export goods   spreadsheets in and out (AdminImport.cpp)
//   jxc-admin copy FROM TO       move a whole shop between a SQLite file and a PostgreSQL server
//   jxc-admin sell-test PATH --count N [--seed S] [--till ID] [--pace MS]
//                                N random sales through the till's own save; after each commit
//                                one line "saved PID DJNO HJJE" (for crash tests of the save); with
//                                --till, as that till of a server shop sells: "saved PID DJNO HJJE
//                                SALEID" on the server, "queued SALEID PROVISIONAL HJJE" in its outbox
//   jxc-admin till-sync PATH --till ID
//                                hands the till's outbox over: "handed SALEID DJNO" per sale, then
//                                "outbox empty", or each sale that stays and why (exit 1)
//   jxc-admin receipt PATH DJNO [--paper 58|80] [--escpos FILE | --to tcp://HOST:PORT]
//                                a stored sale's receipt as ESC/POS bytes, into a file or to a printer
//   jxc-admin scan PATH CODE     what the till adds for a scanned code (scale labels included)

#include "AdminImport.h"
#include "BackupData.h"
#include "CbFun.h"
#include "CheckResult.h"
#include "Checkout.h"
#include "CostCalc.h"
#include "Deadline.h"
#include "MainDM.h"
#include "MyFun.h"
#include "PrinterLink.h"
#include "Receipt.h"
#include "ReceiptBytes.h"
#include "Report.h"
#include "RestoreData.h"
#include "RetailReports.h"
#include "RetailSale.h"
#include "Schema.h"
#include "ShopCopy.h"
#include "ShopLocation.h"
#include "Sql.h"
#include "TillCache.h"
#include "TillLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <cstdio>

// A till's statement on the server waits no longer than this (then it sells offline).
constexpr int kTillDeadlineMs = 3000;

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
             "  jxc-admin backup PATH DIR   数据备份：在 DIR 中生成 jxc_ls_yyyyMMdd_HHmmss.bak\n"
             "  jxc-admin restore PATH FILE 数据恢复：用备份文件取代当前数据\n"
             "  jxc-admin cost-calc PATH    计算下一个月的成本\n"
             "  jxc-admin export REPORT --from yyyy-MM-dd --to yyyy-MM-dd [--format xlsx|csv] [--out FILE]"
             " [--db PATH]\n"
             "                              导出报表（jxc-admin export --help 列出报表名）\n"
             "  jxc-admin copy FROM TO      把整个店铺复制到另一处（SQLite 文件与 PostgreSQL 服务器之间），逐表核对\n"
             "  jxc-admin sell-test PATH --count N [--seed S] [--till ID] [--pace MS]\n"
             "  jxc-admin till-sync PATH --till ID\n"
             "                              用前台零售的保存随机保存 N 张零售单\n"
             "  jxc-admin receipt PATH DJNO [--paper 58|80] [--escpos FILE | --to tcp://HOST:PORT]\n"
             "                              把零售单 DJNO 的小票写成 ESC/POS 字节（文件或网络打印机）\n"
             "  jxc-admin scan PATH CODE    前台扫描 CODE 时加入的商品（含电子秤条码）\n"
          << AdminImport::Usage();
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

static int copyShop(const QString &from, const QString &to)
{
    const ShopCopy::Result r = ShopCopy::Copy(from, to, [](const QString &table) {
        err() << "复制 " << table << "\n";
        err().flush();
    });
    if (!r.ok) {
        err() << r.message << "\n";
        return 1;
    }
    for (const QString &line : r.checked)
        out() << line << "\n";
    out() << "复制完成，逐表核对一致：" << to << "\n";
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

static int backup(const QString &path, const QString &dir)
{
    // The shop is only read: a read-only file is backed up as it is.
    TdmMain dm(path);
    if (!dm.ConnectDatabase(TdmMain::Access::ReadOnly)) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    QString archive;
    const CheckResult r = BackupData::Backup(dir, &archive);
    if (!r.ok()) {
        err() << r.message << "\n";
        return 1;
    }
    out() << archive << "\n";
    return 0;
}

static int restore(const QString &path, const QString &archive)
{
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    // The command line is the confirmation.
    const CheckResult r = RestoreData::Restore(archive, {Question::ConfirmRestore});
    if (!r.ok()) {
        err() << r.message << "\n";
        return 1;
    }
    out() << "恢复完毕\n";
    return 0;
}

// The same run as "计算" on the cost screen: the next month, recorded in kjq on success.
static int costCalc(const QString &path)
{
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    try {
        const CbFun::CostPeriod p = CbFun::NextCostPeriod();
        const QString fmt = QStringLiteral("yyyy-MM-dd");
        out() << p.sdt.toString(fmt) << " 至 " << p.edt.toString(fmt) << "\n";
        if (CbFun::CostMethodName().isEmpty())
            err() << "未设置成本计算方法(CBTYPE)，本月不计算成本，只记录月份\n";
        const CbFun::CostRunResult r = CbFun::RunCostCalculation(p.sdt, p.edt);
        if (!r.ok) {
            err() << r.message << "\n";
            return 1;
        }
        out() << "成本计算成功！\n";
        return 0;
    } catch (const DbError &e) {
        err() << "计算成本失败(" << e.message() << ")\n";
        return 1;
    }
}

static int exportHelp()
{
    out() << "jxc-admin export REPORT --from yyyy-MM-dd --to yyyy-MM-dd [--format xlsx|csv] [--out FILE] [--db PATH]\n"
             "报表 / reports:\n";
    for (const auto &n : Reports::ExportNames())
        out() << "  " << n.first.leftJustified(10) << n.second << "\n";
    out() << "--db 缺省为程序目录下的 data/tesjxc.db；--out 缺省为 REPORT.xlsx 或 REPORT.csv\n";
    return 0;
}

static bool writeReport(const Report &r, const QString &format, const QString &path, QString *why, qsizetype *rows)
{
    return format == QLatin1String("csv") ? ReportText::WriteCsv(r, path, why, rows)
                                          : ReportText::WriteXlsx(r, path, why, rows);
}

static int exportReport(const QStringList &args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h")))
        return exportHelp();
    if (args.isEmpty())
        return usage();
    const QString name = args.first().toLower();
    QString from, to, format = QStringLiteral("xlsx"), outPath, db;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (i + 1 >= args.size())
            return usage();
        const QString v = args.at(++i);
        if (a == QLatin1String("--from"))
            from = v;
        else if (a == QLatin1String("--to"))
            to = v;
        else if (a == QLatin1String("--format"))
            format = v.toLower();
        else if (a == QLatin1String("--out"))
            outPath = v;
        else if (a == QLatin1String("--db"))
            db = v;
        else
            return usage();
    }
    ReportFilter f;
    f.sdt = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    f.edt = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    if (!f.sdt.isValid() || !f.edt.isValid()) {
        err() << "日期格式应为 yyyy-MM-dd（--from 与 --to）\n";
        return 2;
    }
    if (const CheckResult order = CheckDateRange(f.sdt, f.edt); !order.ok()) {
        err() << order.message << "（--from " << from << " --to " << to << "）\n";
        return 2;
    }
    if (format != QLatin1String("xlsx") && format != QLatin1String("csv")) {
        err() << "格式只能是 xlsx 或 csv\n";
        return 2;
    }
    bool known = false;
    for (const auto &n : Reports::ExportNames())
        known = known || n.first == name;
    if (!known) {
        err() << "没有报表 " << name << "（jxc-admin export --help 列出报表名）\n";
        return 2;
    }
    if (outPath.isEmpty())
        outPath = name + QLatin1Char('.') + format;
    TdmMain dm(db);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    try {
        Report r;
        // A long list comes as its statement, written out row by row.
        f.paged = true;
        Reports::Run(name, f, &r);
        QString why;
        qsizetype exported = 0;
        if (!writeReport(r, format, outPath, &why, &exported)) {
            err() << "导出失败(" << why << ")\n";
            return 1;
        }
        out() << "已导出 " << exported << " 行到 " << outPath << "\n";
        // The cost reports of months not costed yet show costs that may still change, as the
        // screens say above their grid.
        if (name == QLatin1String("kcsumcb") || name == QLatin1String("spmlb"))
            if (const QString notice = CbFun::UncostedNotice(f.edt); !notice.isEmpty())
                err() << "注意：" << notice << "\n";
        return 0;
    } catch (const DbError &e) {
        err() << "导出失败(" << e.message() << ")\n";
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

// A till of a server shop, as the till screen runs one: statements under the watchdog, its own
// file opened (and brought level when the server answers). False with the reason told.
static bool startTill(TdmMain &dm, const QString &tillId, bool &onServer)
{
    Deadline::setLimitMs(kTillDeadlineMs);
    const bool up = dm.ConnectDatabase();
    QString why;
    const ShopLocation loc = ShopLocation::Parse(dm.path(), &why);
    onServer = why.isEmpty() && loc.postgres;
    if (!onServer || tillId.isEmpty()) {
        // A file shop has no outbox: it sells as it always has.
        if (!up)
            err() << dm.connectError() << "\n";
        return up;
    }
    why = TillLink::Start(tillId, up);
    if (!why.isEmpty()) {
        err() << "收银台本机数据无法打开(" << why << ")\n";
        return false;
    }
    return true;
}

// The outbox handed over on the shop's own connection once the server answers again; the copy
// is brought level after sales were handed. True when the outbox is empty and the till back online.
// `broken`: the server answered but a sale's hand-over broke off on the way (worth another try).
static bool handOverNow(const std::function<void(const QString &, const QString &)> &handed = {},
                        bool *broken = nullptr)
{
    if (!TillLink::SetOffline(false)) {
        TillLink::SetOffline(true);
        return false;
    }
    const TillLink::HandOverResult r = TillLink::HandOver(TdmMain::connectionName, TillLink::cacheConnection(), handed);
    if (r.serverAway || r.waiting > 0) {
        if (broken)
            *broken = !r.serverAway;
        TillLink::SetOffline(true);
        return false;
    }
    try {
        Deadline::ScopedLimit longer(15000);
        TillCache::Refresh(TdmMain::connectionName, TillLink::cacheConnection());
    } catch (const DbError &) {
        // Refreshed at the next hand-over.
    }
    return true;
}

static int sellTest(const QString &path, const QStringList &options)
{
    qint64 count = -1;
    quint32 seed = QRandomGenerator::global()->generate();
    QString tillId;
    int paceMs = 0; // a pause after each sale, as a cashier's between customers
    for (int i = 0; i + 1 < options.size(); i += 2) {
        bool ok = true;
        if (options[i] == QLatin1String("--count"))
            count = options[i + 1].toLongLong(&ok);
        else if (options[i] == QLatin1String("--seed"))
            seed = options[i + 1].toUInt(&ok);
        else if (options[i] == QLatin1String("--till"))
            tillId = options[i + 1];
        else if (options[i] == QLatin1String("--pace"))
            paceMs = options[i + 1].toInt(&ok);
        else
            ok = false;
        if (!ok)
            return usage();
    }
    if (count < 0 || options.size() % 2 != 0)
        return usage();

    TdmMain dm(path);
    bool onServer = false;
    if (!startTill(dm, tillId, onServer))
        return 1;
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
        QElapsedTimer sinceTry;
        sinceTry.start();
        for (qint64 n = 0; n < count; ++n) {
            // Offline, the server is asked again every little while; the outbox goes first.
            if (TillLink::enabled() && (TillLink::offline() || TillLink::Waiting() > 0) && sinceTry.elapsed() >= 1000) {
                handOverNow();
                sinceTry.restart();
            }
            QString saleid;
            CheckResult r = CheckResult::Done();
            try {
                sale.NewDocument(session);
                const Checkout checkout = makeSale(sale, rnd, goods, members, methods);
                saleid = sale.header().saleid;
                r = sale.SaveDocument(session, checkout);
            } catch (const DbError &e) {
                // The server went away while the sale was rung up: it is rung up again from the
                // till's copy, as the cashier's next key would be.
                if (!TillLink::enabled() || TillLink::offline() || !TillLink::ServerAway(e.code()))
                    throw;
                TillLink::SetOffline(true);
                --n;
                continue;
            }
            if (!r.ok()) {
                err() << r.message << "\n";
                return 1;
            }
            const SavedSale &s = sale.saved();
            if (sale.savedOffline())
                out() << "queued " << saleid << ' ' << s.djno << ' ' << MyFun::FormatFixed(2, s.hjje) << '\n';
            else if (onServer && !tillId.isEmpty())
                out() << "saved " << s.pid << ' ' << s.djno << ' ' << MyFun::FormatFixed(2, s.hjje) << ' ' << saleid
                      << '\n';
            else
                out() << "saved " << s.pid << ' ' << s.djno << ' ' << MyFun::FormatFixed(2, s.hjje) << '\n';
            out().flush();
            std::fflush(stdout);
            if (paceMs > 0)
                QThread::msleep(static_cast<unsigned long>(paceMs));
        }
        return 0;
    } catch (const DbError &e) {
        err() << "测试失败(" << e.message() << ")\n";
        return 1;
    }
}

// The till's outbox handed over to the server now: each sale it hands, then what stays and why.
static int tillSync(const QString &path, const QStringList &options)
{
    if (options.size() != 2 || options[0] != QLatin1String("--till"))
        return usage();
    TdmMain dm(path);
    bool onServer = false;
    if (!startTill(dm, options[1], onServer))
        return 1;
    if (!onServer) {
        err() << "文件店铺没有待上传的单据\n";
        return 2;
    }
    try {
        // A hand-over that broke off while the server answers is tried again, a few times.
        bool broken = true;
        for (int attempt = 1; broken && attempt <= 3; ++attempt) {
            if (attempt > 1)
                QThread::sleep(1);
            broken = false;
            handOverNow(
                [](const QString &saleid, const QString &djno) {
                    out() << "handed " << saleid << ' ' << djno << '\n';
                    out().flush();
                },
                &broken);
        }
        TdmMain::UseConnection own(TillLink::cacheConnection());
        const QList<TillCache::OutboxRow> left = TillCache::Outbox();
        if (left.isEmpty()) {
            out() << "outbox empty\n";
            return 0;
        }
        for (const TillCache::OutboxRow &r : left)
            out() << (r.reason.isEmpty() ? "waiting " : "refused ") << r.saleid << ' ' << r.tempno << ' '
                  << (r.reason.isEmpty() ? (TillLink::offline() ? QStringLiteral("服务器无法连接") : QString())
                                         : r.reason)
                  << '\n';
        return 1;
    } catch (const DbError &e) {
        err() << "上传失败(" << e.message() << ")\n";
        return 1;
    }
}

// A stored sale's receipt in the printer's bytes: written to a file, or sent to a network printer.
static int receipt(const QString &path, const QString &djno, const QStringList &options)
{
    int paper = ReceiptSettings::Load().paperMm;
    QString file, to;
    for (int i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size())
            return usage();
        if (options[i] == QLatin1String("--paper") && (options[i + 1] == "58" || options[i + 1] == "80"))
            paper = options[i + 1].toInt();
        else if (options[i] == QLatin1String("--escpos"))
            file = options[i + 1];
        else if (options[i] == QLatin1String("--to"))
            to = options[i + 1];
        else
            return usage();
    }
    if (file.isEmpty() == to.isEmpty())
        return usage();
    QString why;
    std::optional<PrinterLink> link;
    if (!to.isEmpty() && !(link = PrinterLink::ParseTcp(to, &why))) {
        err() << why << "\n";
        return 2;
    }
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    QByteArray bytes;
    try {
        const QVariant pid =
            SqlQuery::scalar(QStringLiteral("select pid from djm where djtype=:t and djno=:djno"),
                             {{QStringLiteral(":t"), DocTypes::Retail}, {QStringLiteral(":djno"), djno}});
        const std::optional<Receipt> r = pid.isNull() ? std::nullopt : Receipts::Load(pid.toLongLong());
        if (!r) {
            err() << "零售单不存在：" << djno << "\n";
            return 1;
        }
        bytes = ReceiptBytes::Render(*r, paper);
    } catch (const DbError &e) {
        err() << "读取单据失败(" << e.message() << ")\n";
        return 1;
    }
    if (link) {
        if (!PrinterSend::Send(*link, bytes, PrinterSend::kBudgetMs, &why)) {
            err() << "小票打印失败(" << why << ")\n";
            return 1;
        }
        out() << "已发送 " << bytes.size() << " 字节到 " << link->display() << "\n";
        return 0;
    }
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        err() << "无法写入文件 " << file << "\n";
        return 1;
    }
    out() << "已写入 " << bytes.size() << " 字节：" << file << "\n";
    return 0;
}

// What the till adds for a scanned or typed code.
static int scan(const QString &path, const QString &code)
{
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
        err() << dm.connectError() << "\n";
        return 1;
    }
    try {
        RetailSale sale;
        sale.NewDocument(Session{QStringLiteral("001"), QStringLiteral("admin")});
        switch (sale.EnterGoodsText(code)) {
        case RetailSale::Entry::Added: {
            const SaleLine &l = sale.lines().first();
            out() << "商品编码：" << l.spno << "\n商品名称：" << l.spname << "\n数量：" << MyFun::FormatFixed(3, l.sl)
                  << "\n单价：" << MyFun::FormatFixed(2, l.price) << "\n金额：" << MyFun::FormatFixed(2, l.je) << "\n";
            return 0;
        }
        case RetailSale::Entry::NoMatch:
            err() << "商品不存在\n";
            return 1;
        case RetailSale::Entry::BadCheck:
            err() << "条码校验错误\n";
            return 1;
        case RetailSale::Entry::PickWithText:
            err() << "有多个商品符合，请在前台选择\n";
            return 1;
        case RetailSale::Entry::OpenPicker:
            return usage();
        }
    } catch (const DbError &e) {
        err() << "查找商品失败(" << e.message() << ")\n";
    }
    return 1;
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
    else if (args.size() == 3 && args[0] == QLatin1String("backup"))
        rc = backup(args[1], args[2]);
    else if (args.size() == 3 && args[0] == QLatin1String("restore"))
        rc = restore(args[1], args[2]);
    else if (args.size() >= 2 && args[0] == QLatin1String("export") && args[1] == QLatin1String("goods"))
        rc = AdminImport::ExportGoods(args.mid(2));
    else if (!args.isEmpty() && args[0] == QLatin1String("import"))
        rc = AdminImport::Import(args.mid(1));
    else if (!args.isEmpty() && args[0] == QLatin1String("template"))
        rc = AdminImport::Template(args.mid(1));
    else if (!args.isEmpty() && args[0] == QLatin1String("export"))
        rc = exportReport(args.mid(1));
    else if (args.size() == 2 && args[0] == QLatin1String("cost-calc"))
        rc = costCalc(args[1]);
    else if (args.size() == 3 && args[0] == QLatin1String("copy"))
        rc = copyShop(args[1], args[2]);
    else if (args.size() >= 2 && args[0] == QLatin1String("sell-test"))
        rc = sellTest(args[1], args.mid(2));
    else if (args.size() >= 2 && args[0] == QLatin1String("till-sync"))
        rc = tillSync(args[1], args.mid(2));
    else if (args.size() >= 3 && args[0] == QLatin1String("receipt"))
        rc = receipt(args[1], args[2], args.mid(3));
    else if (args.size() == 3 && args[0] == QLatin1String("scan"))
        rc = scan(args[1], args[2]);
    else
        rc = usage();
    out().flush();
    err().flush();
    return rc;
}
