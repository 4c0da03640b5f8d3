// jxc-admin: the administrator's command-line companion, also used by scripts.
//   jxc-admin init-db PATH       create the database of a new shop (never overwrites)
//   jxc-admin reorganise PATH    rebuild the stock balances from the documents
//   jxc-admin backup PATH DIR    back the shop up into DIR (a nightly job); prints the archive
//   jxc-admin restore PATH FILE  put a backup archive back (checked first; the data stay on failure)

#include "BackupData.h"
#include "CbFun.h"
#include "MainDM.h"
#include "RestoreData.h"
#include "Schema.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QTextStream>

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
             "  jxc-admin restore PATH FILE 数据恢复：用备份文件取代当前数据\n";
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

static int backup(const QString &path, const QString &dir)
{
    TdmMain dm(path);
    if (!dm.ConnectDatabase()) {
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
    else
        rc = usage();
    out().flush();
    err().flush();
    return rc;
}
