/*
 * Runs the import, template and export-goods commands. Each parses its positional words and
 * trailing options, connects a TdmMain to the shop database, then hands the work to the Import
 * functions and prints Chinese messages on stdout or stderr. The Import calls take no connection
 * argument, so the TdmMain must be connected first. Exit codes are 2 for bad usage, 1 for a failed
 * connection or failed work, and 0 on success.
 */
#include "AdminImport.h"

#include "ImportRun.h"
#include "MainDM.h"

#include <QTextStream>

namespace AdminImport {

namespace {

QTextStream &out()
{
    // Built on the first call and reused by every later one, so all output goes through one
    // buffered stream.
    static QTextStream s(stdout);
    return s;
}
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    // The command lines come from Usage().
    err() << "用法 / usage:\n" << Usage();
    err().flush();
    return 2;
}

// "--db PATH" and "--out FILE" style options after the positional words; false on an unknown one.
bool options(const QStringList &args, int from, QHash<QString, QString> &values, const QStringList &valued,
             const QStringList &flags)
{
    // A flag is stored as "1" and a valued option takes the next word. A valued option that is the
    // last word fails, as does any unknown word. A repeated option keeps its last value.
    for (int i = from; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (flags.contains(a))
            values.insert(a, QStringLiteral("1"));
        else if (valued.contains(a) && i + 1 < args.size())
            values.insert(a, args.at(++i));
        else
            return false;
    }
    return true;
}

bool connect(TdmMain &dm)
{
    if (dm.ConnectDatabase())
        return true;
    err() << dm.connectError() << "\n";
    return false;
}

} // namespace

QString Usage()
{
    return QStringLiteral(
        "  jxc-admin import KIND PATH FILE [--dry-run] [--key code|barcode] [--create-missing] [--problems FILE.xlsx]\n"
        "                              从电子表格（.xlsx/.xls/.csv）导入 KIND：goods 商品、members 会员、\n"
        "                              vendors 厂商、opening 期初库存；有被跳过的行时返回非 0\n"
        "  jxc-admin template KIND FILE [--db PATH]\n"
        "                              生成导入模板（.xlsx）\n"
        "  jxc-admin export goods [--out FILE] [--db PATH]\n"
        "                              导出商品目录（可在另一店铺导入）\n");
}

int Import(const QStringList &args)
{
    ImportOptions o;
    QHash<QString, QString> v;
    // KIND, PATH and FILE are the first three words, so options start at index 3.
    if (args.size() < 3 || !ImportColumns::ParseKind(args.at(0), &o.kind) ||
        !options(args, 3, v, {QStringLiteral("--key"), QStringLiteral("--problems")},
                 {QStringLiteral("--dry-run"), QStringLiteral("--create-missing")}))
        return usage();
    // With no --key, rows are matched by code.
    const QString key = v.value(QStringLiteral("--key"), QStringLiteral("code"));
    if (key != QLatin1String("code") && key != QLatin1String("barcode"))
        return usage();
    o.key = key == QLatin1String("barcode") ? ImportKey::Barcode : ImportKey::Code;
    o.dryRun = v.contains(QStringLiteral("--dry-run"));
    o.createMissing = v.contains(QStringLiteral("--create-missing"));
    // The database is PATH, and it is connected before Import::Run.
    TdmMain dm(args.at(1));
    if (!connect(dm))
        return 1;
    const ImportResult r = Import::Run(args.at(2), o);
    // Warning rows are imported anyway; the others are skipped.
    for (const ImportProblem &p : r.problems)
        out() << "第 " << p.row << " 行 [" << p.column << "] " << p.reason << (p.warning ? "（照样导入）" : "（跳过）")
              << "\n";
    if (r.problemsLeftOut > 0)
        out() << "另有 " << r.problemsLeftOut << " 个问题未列出\n";
    const QString problems = v.value(QStringLiteral("--problems"));
    // The problems file is written only when it is asked for and at least one problem exists.
    if (!problems.isEmpty() && !r.problems.isEmpty()) {
        QString why;
        if (!Import::WriteProblems(r, problems, &why))
            err() << "问题清单无法保存(" << why << ")\n";
        else
            out() << "问题清单已保存到 " << problems << "\n";
    }
    // A failed run still prints its problems before the error.
    if (!r.ok) {
        err() << r.error << "\n";
        return 1;
    }
    out() << (o.dryRun ? "试导入（未保存）：" : "导入完成：") << r.summary() << "\n";
    // The run returns 1 whenever any row was skipped, even on success. For example, 98 rows
    // imported and 2 skipped gives 1.
    return r.skipped > 0 ? 1 : 0;
}

int Template(const QStringList &args)
{
    ImportKind kind;
    QHash<QString, QString> v;
    if (args.size() < 2 || !ImportColumns::ParseKind(args.at(0), &kind) ||
        !options(args, 2, v, {QStringLiteral("--db")}, {}))
        return usage();
    TdmMain dm(v.value(QStringLiteral("--db")));
    if (!connect(dm))
        return 1;
    QString why;
    if (!Import::WriteTemplate(kind, args.at(1), &why)) {
        err() << "生成模板失败(" << why << ")\n";
        return 1;
    }
    out() << "已生成模板：" << args.at(1) << "\n";
    return 0;
}

int ExportGoods(const QStringList &args)
{
    QHash<QString, QString> v;
    // The options start at 0 because the caller has already removed "export goods".
    if (!options(args, 0, v, {QStringLiteral("--out"), QStringLiteral("--db")}, {}))
        return usage();
    // With no --out, the file goods.xlsx is written relative to the working directory.
    const QString file = v.value(QStringLiteral("--out"), QStringLiteral("goods.xlsx"));
    TdmMain dm(v.value(QStringLiteral("--db")));
    if (!connect(dm))
        return 1;
    QString why;
    int rows = 0;
    if (!Import::ExportGoods(file, &why, &rows)) {
        err() << "导出失败(" << why << ")\n";
        return 1;
    }
    out() << "已导出 " << rows << " 行到 " << file << "\n";
    return 0;
}

} // namespace AdminImport
