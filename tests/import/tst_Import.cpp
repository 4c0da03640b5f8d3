// Moving a shop in from spreadsheets: the dry run's problems and preview with nothing
// written, the import of goods, members, vendors and opening stock through the master data's
// rules, updates that leave empty cells alone, one transaction (cancelled or failed: nothing
// stored), files refused whole, and the goods list going out and coming back identical.
#include "DBFun.h"
#include "ImportRun.h"
#include "SheetFiles.h"
#include "SheetReader.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// The tables a goods import can touch; tests dump them before and after to show that a dry run, a
// refusal, a cancel or a failure changed nothing.
const QStringList goodsTables = {QStringLiteral("goods"), QStringLiteral("goodstype"), QStringLiteral("brand")};

void shop()
{
    // Seed shared by every test through init: categories 01, 0101 and 02, brands B1 and B2, member
    // types 01 and 02, vendor type 01 and one goods S01. Later expectations rest on these codes;
    // for example a created category becomes 03, and S01's barcode is the one that rows collide
    // with.
    TestDb::exec(QStringLiteral("insert into goodstype(typeno, typename) values('01','饮料'),('0101','碳酸饮料'),"
                                "('02','零食')"));
    TestDb::exec(QStringLiteral("insert into brand(brandno, brandname) values('B1','可口可乐'),('B2','康师傅')"));
    TestDb::exec(QStringLiteral("insert into membertype(typeno, typename, zkd, zktype, jfrate, jftype)"
                                " values('01','普通会员',1,'ZK',1,'NOT'),('02','金卡',0.9,'ZK',1,'JE')"));
    TestDb::exec(QStringLiteral("insert into sellertype(typeno, typename) values('01','食品厂')"));
    TestDb::exec(QStringLiteral("insert into goods(spno, spname, spmodal, spdw, hlpcode, barcode, typeno, brandno,"
                                " inprice, xsprice, lsprice, vipprice, score, mm) values"
                                "('S01','雪碧','500ml','瓶','XB','6900000000011','0101','B1',2,2.5,3,2.8,1,'旧备注')"));
}

// Shorthand for Import::Run: keyed on the code unless told otherwise, and missing categories and
// brands are not created unless create is true.
ImportResult run(const QString &path, ImportKind kind, bool dryRun, ImportKey key = ImportKey::Code,
                 bool create = false)
{
    ImportOptions o;
    o.kind = kind;
    o.key = key;
    o.dryRun = dryRun;
    o.createMissing = create;
    return Import::Run(path, o);
}

// "row:column:reason" of each problem, warnings marked "~".
QStringList problems(const ImportResult &r)
{
    // Problems keep the order the result holds them in, so the tests compare that order too.
    QStringList p;
    for (const ImportProblem &x : r.problems)
        p << QStringLiteral("%1%2:%3:%4")
                 .arg(x.warning ? QStringLiteral("~") : QString())
                 .arg(x.row)
                 .arg(x.column, x.reason);
    return p;
}

QString goodsRows()
{
    // One line per goods in code order with fields split by |, so a whole-table comparison shows
    // exactly which field differs.
    return TestDb::rows(QStringLiteral("select spno, spname, spmodal, spdw, hlpcode, barcode, typeno, brandno, inprice,"
                                       " xsprice, lsprice, vipprice, score, mm from goods order by spno"),
                        QStringLiteral("\n"), QStringLiteral("|"));
}

// Each text finds its one goods (none where the code is empty), and a file's search index
// holds exactly what the goods hold.
void searchFinds(const QList<std::pair<QString, QString>> &searches)
{
    for (const auto &[text, code] : searches) {
        QString found;
        // FindGoods returns how many goods matched and fills found; an empty expected code means
        // no match and found left empty.
        QCOMPARE(DBFun::FindGoods(text, found), code.isEmpty() ? 0 : 1);
        QCOMPARE(found, code);
    }
    // On a file database the search table's integrity-check command fails when its index and the
    // goods differ; the check is skipped on a server.
    if (!TestDb::onServer())
        TestDb::exec(QStringLiteral("insert into goods_fts(goods_fts, rank) values('integrity-check', 1)"));
}

} // namespace

// Each test function gets its own TestDb, made in init and dropped in cleanup, so rows written by
// one test never reach the next; path places test files in that database's directory.
class TestImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QString path(const QString &name) const { return m_db->dir() + u'/' + name; }

private slots:
    void init()
    {
        // QtTest calls init before every test function, and before each data row of a data-driven
        // one, so refusedFiles also starts each row on a fresh shop.
        m_db = std::make_unique<TestDb>();
        shop();
    }
    void cleanup() { m_db.reset(); }

    // Every refusal and warning of a goods file once, found by the dry run with nothing
    // written; the import then stores exactly the rows the dry run let through.
    void goodsProblems()
    {
        // One character over the 60-character limit, which gives the row 9 problem.
        const QString longName(61, u'长');
        // Row 1 is the title row. Row writes strings inline and ints or doubles as numbers, so the
        // 2 on row 2 is a number kept as text and row 5's barcode is a double that has already
        // lost digits. Empty strings write no cell, which is how row 8 leaves its other fields
        // blank.
        const QString sheet =
            QStringLiteral("<sheetData>") +
            SheetFiles::InlineRow(1, {"商品编码", "名称", "条形码", "类别", "品牌", "售价", "进价", "单位"}) +
            SheetFiles::Row(2, {"G01", "可口可乐", "6900000000028", "饮料", "可口可乐", "￥3.50", "2", "瓶"}) +
            SheetFiles::Row(3, {"", "无编码", "", "饮料", "", 1, 1, ""}) +
            SheetFiles::Row(4, {"G03", "负价", "", "饮料", "", -1, 1, ""}) +
            SheetFiles::Row(5, {"G04", "长条码", 260001201575006300.0, "饮料"}) +
            SheetFiles::Row(6, {"g01", "重复", "", "饮料", "", 1, 1, ""}) +
            SheetFiles::Row(7, {"G07", "条码重", "6900000000011", "饮料", "", 1, 1, ""}) +
            SheetFiles::Row(8, {"s01", "更新", "6900000000011", "", "", "", "", ""}) +
            SheetFiles::Row(9, {"G09", longName, "", "饮料", "", 1, 1, ""}) +
            SheetFiles::Row(10, {"G10", "无类别", "", "茶叶", "", 1, 1, ""}) +
            SheetFiles::Row(11, {"G11", "无名品牌", "", "01", "百事", 1, 1, ""}) +
            SheetFiles::Row(12, {"G12", "文字价", "", "[02]零食", "", "12.50元", "1,200", ""}) +
            SheetFiles::Row(13, {"G13", "不是数", "", "零食", "", "三元", 1, ""}) +
            SheetFiles::Row(14, {"G14", "数字价", "", "零食", "", 4}) + QStringLiteral("</sheetData>");
        SheetFiles::WriteZip(path("g.xlsx"), SheetFiles::Workbook(sheet));
        const QString before = TestDb::dump(goodsTables);
        // dry.ok is true despite the problems: a row problem skips that row, it does not fail the
        // file.
        const ImportResult dry = run(path("g.xlsx"), ImportKind::Goods, true);
        QVERIFY2(dry.ok, qPrintable(dry.error));
        QCOMPARE(TestDb::dump(goodsTables), before);
        const QStringList expected = {"~2:进价:数字“2”是以文字保存的，按数字读入",
                                      "~2:售价:“￥3.50”带有符号，按 3.5 读入",
                                      "3:商品编码:商品编码不能为空",
                                      "4:售价:价格不能小于 0（-1）",
                                      "5:条形码:以数字保存，已丢失位数（2.60001E+17）；请把这一列设为文本后重新输入",
                                      "6:商品编码:与第 2 行重复，只导入第一行",
                                      "7:条形码:条码已被商品 S01 使用",
                                      "9:名称:有 61 个字，超过 60 个字",
                                      "10:类别:商品类别“茶叶”不存在（可选择新建缺少的商品类别）",
                                      "11:品牌:品牌“百事”不存在（可选择新建缺少的品牌）",
                                      "~12:进价:“1,200”带有符号，按 1200 读入",
                                      "~12:售价:“12.50元”带有符号，按 12.5 读入",
                                      "13:售价:“三元”不是数字"};
        // Within a row the 进价 problem comes before the 售价 one, although 售价 is the earlier column,
        // as rows 2 and 12 both show.
        QCOMPARE(problems(dry).join(u'\n'), expected.join(u'\n'));
        // 3 added (G01, G12, G14), 1 updated (row 8 into S01) and 9 skipped: rows 3, 4, 5, 6, 7,
        // 9, 10, 11 and 13. Rows 2 and 12 have warnings only and still count as added.
        QCOMPARE(dry.summary(), QStringLiteral("新增 3 条，更新 1 条，跳过 9 条"));
        // The preview shows money with two decimals and already fills in the help code from the
        // name, the category found by name (01) and the brand found by name (B1); 售价 fills
        // lsprice, leaving xsprice at 0.
        QCOMPARE(dry.preview.first().join(u'|'),
                 QStringLiteral("G01|可口可乐||瓶|KKKL|6900000000028|01|B1|2.00|0.00|3.50|0.00|0|"));

        const ImportResult done = run(path("g.xlsx"), ImportKind::Goods, false);
        QVERIFY2(done.ok, qPrintable(done.error));
        // The real run reports the same problems as the dry run, so the dry run predicts the
        // import exactly.
        QCOMPARE(problems(done), expected);
        QCOMPARE(done.summary(), dry.summary());
        // The update (row 8, its code in other letter case) changed the name only; its other
        // cells were empty.
        QCOMPARE(goodsRows(), QStringLiteral("G01|可口可乐||瓶|KKKL|6900000000028|01|B1|2|0|3.5|0|0|\n"
                                             "G12|文字价|||WZJ||02||1200|0|12.5|0|0|\n"
                                             "G14|数字价|||SZJ||02||0|0|4|0|0|\n"
                                             "S01|更新|500ml|瓶|XB|6900000000011|0101|B1|2|2.5|3|2.8|1|旧备注"));
    }

    // Keyed on the barcode: the row updates the goods holding that barcode, whatever its
    // code; a new barcode with a code adds goods; unknown categories and brands are made
    // when asked for, once each; a second goods of the same name and model is taken with a
    // warning (the catalogue asks about it).
    void barcodeKeyAndCreateMissing()
    {
        // Data rows are numbered from 2: row 2 updates S01 by its barcode, rows 3 and 4 share a
        // new category and brand, row 5 gives a new barcode the code S01 already holds, and row 6
        // repeats S01's name and model. Most rows are shorter than the title row, and missing
        // cells read as empty.
        SheetFiles::WriteCsv(path("b.csv"),
                             {{"条码", "零售价", "商品编码", "品名", "分类", "品牌", "规格"},
                              {"6900000000011", "3.20", "", "", "", ""},
                              {"6900000000035", "5", "N01", "茶π", "茶叶", "农夫"},
                              {"6900000000042", "6", "N02", "绿茶", "茶叶", "农夫"},
                              {"6900000000059", "7", "S01", "冲突", "茶叶", ""},
                              {"6900000000066", "4", "N03", "雪碧", "茶叶", "", "500ml"}},
                             "UTF-8");
        const ImportResult r = run(path("b.csv"), ImportKind::Goods, false, ImportKey::Barcode, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Added N01, N02 and N03; updated S01; skipped row 5.
        QCOMPARE(r.summary(), QStringLiteral("新增 3 条，更新 1 条，跳过 1 条"));
        // Two warnings about creating: one for the category and one for the brand, not one per row
        // that uses them.
        QCOMPARE(problems(r).filter(QStringLiteral("将新建")).size(), 2);
        // Name and model as another goods': taken, with a word.
        QVERIFY(problems(r).contains(QStringLiteral("~6:品名:相同名称和型号的商品已存在（S01）")));
        QVERIFY(problems(r).contains(QStringLiteral("5:商品编码:商品编码已存在，不能重复（另一商品有此编码）")));
        // The created category took code 03 and the created brand 001; S01 kept its category and
        // brand, and only its retail price changed to 3.2.
        QCOMPARE(TestDb::rows(QStringLiteral("select spno, lsprice, typeno, brandno from goods order by spno")),
                 QStringLiteral("N01:5:03:001,N02:6:03:001,N03:4:03:,S01:3.2:0101:B1"));
        QCOMPARE(TestDb::rows(QStringLiteral("select typename from goodstype where typeno='03'")),
                 QStringLiteral("茶叶"));
        QCOMPARE(TestDb::rows(QStringLiteral("select brandname from brand where brandno='001'")),
                 QStringLiteral("农夫"));
    }

    // The catalogue's export imported into a shop without goods gives back the same goods.
    void exportComesBackIdentical()
    {
        // The goods hold what a spreadsheet could easily spoil: a code with leading zeros, an
        // 18-digit barcode, a remark with quotes and a comma, and a goods with most fields empty.
        TestDb::exec(QStringLiteral("insert into goods(spno, spname, spmodal, spdw, hlpcode, barcode, typeno, brandno,"
                                    " inprice, xsprice, lsprice, vipprice, score, mm) values"
                                    "('00123','康师傅红烧牛肉面','120g','袋','KSFHSNRM','012345678901234567','02','B2',"
                                    "2.35,2.8,3.5,3.2,0.5,'含\"引号\",逗号'),"
                                    "('A-9','无品牌','','','WPP','','01','',0,0,0,0,0,'')"));
        const QString before = goodsRows();
        QString why;
        QVERIFY2(Import::ExportGoods(path("out.xlsx"), &why), qPrintable(why));
        // Deleting every goods, the seed's S01 included, is why three rows come back as added.
        TestDb::exec(QStringLiteral("delete from goods"));
        const ImportResult r = run(path("out.xlsx"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Not even a warning, so the export wrote numbers and texts in forms the import reads
        // without complaint.
        QCOMPARE(r.problems.size(), 0);
        QCOMPARE(r.summary(), QStringLiteral("新增 3 条，更新 0 条，跳过 0 条"));
        QCOMPARE(goodsRows(), before);
    }

    // Cancelled from the progress, or failing on a row's write: nothing stored, in words.
    void oneTransaction()
    {
        // 600 goods, T0000 to T0599, all in the category named 零食, which is code 02 in the seed.
        QList<QStringList> rows = {{"商品编码", "商品名称", "商品类别"}};
        for (int i = 0; i < 600; ++i)
            rows << QStringList{QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("品%1").arg(i),
                                "零食"};
        SheetFiles::WriteCsv(path("t.csv"), rows, "UTF-8", true);
        const QString before = TestDb::dump(goodsTables);
        ImportOptions o;
        o.dryRun = false;
        int calls = 0;
        // The callback returns false, cancelling, once at least 500 rows are reported; two calls
        // mean the first reported fewer than 500 and the second stopped the run.
        o.progress = [&](int done, int) {
            ++calls;
            return done < 500;
        };
        ImportResult r = Import::Run(path("t.csv"), o);
        QVERIFY(!r.ok && r.cancelled);
        QCOMPARE(calls, 2);
        QCOMPARE(r.error, QStringLiteral("已取消导入，没有保存任何数据"));
        QCOMPARE(TestDb::dump(goodsTables), before);

        // A trigger raising the disk-full text when T0300 is inserted makes the write fail
        // halfway, after 300 rows went in.
        TestDb::failWhen(QStringLiteral("full"), QStringLiteral("before insert on goods"), QStringLiteral("磁盘已满"),
                         QStringLiteral("new.spno='T0300'"));
        r = run(path("t.csv"), ImportKind::Goods, false);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("导入失败(")) && r.error.contains(QStringLiteral("磁盘已满")),
                 qPrintable(r.error));
        // The 300 rows inserted before the failure are gone as well.
        QCOMPARE(TestDb::dump(goodsTables), before);

        // Stored many rows to a statement: every row once, each with its own values.
        TestDb::stopFailing(QStringLiteral("full"));
        r = run(path("t.csv"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goods where spno like 'T%'")).toInt(), 600);
        // The help code is the name's initial letter P followed by its digits; rows at both ends
        // and a neighbouring pair each carry their own values.
        QCOMPARE(TestDb::rows(QStringLiteral("select spno, spname, hlpcode, typeno from goods"
                                             " where spno in ('T0000','T0063','T0064','T0599') order by spno")),
                 QStringLiteral("T0000:品0:P0:02,T0063:品63:P63:02,T0064:品64:P64:02,T0599:品599:P599:02"));
        // No T row's name differs from 品 followed by its number without leading zeros; for example
        // T0063 must be 品63.
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goods where spno like 'T%'"
                                              " and spname <> '品' || cast(substr(spno, 2) as integer)"))
                     .toInt(),
                 0);

        // The same goods changed: every one updated at once, and the goods search finds them by
        // their new names.
        for (int i = 1; i < rows.size(); ++i)
            rows[i][1] = QStringLiteral("改名%1").arg(i - 1);
        // List row i (from 1) holds code T of i-1, so T0123 is renamed 改名123.
        SheetFiles::WriteCsv(path("t.csv"), rows, "UTF-8", true);
        r = run(path("t.csv"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.summary(), QStringLiteral("新增 0 条，更新 600 条，跳过 0 条"));
        // The help code stays P0 after the rename; only the name changed.
        QCOMPARE(TestDb::rows(QStringLiteral("select spno, spname, hlpcode from goods"
                                             " where spno in ('T0000','T0599') order by spno")),
                 QStringLiteral("T0000:改名0:P0,T0599:改名599:P599"));
        QString found;
        // 改名123 finds T0123 through the search index, so updates reach the index.
        QCOMPARE(DBFun::FindGoods(QStringLiteral("改名123"), found), 1);
        QCOMPARE(found, QStringLiteral("T0123"));
    }

    // A long file's goods are stored a part at a time while it is read: a failure or a cancel
    // after the first parts were stored still leaves nothing, with the search index's triggers
    // in place; stored whole, new and changed goods of the first and last parts are found.
    void longFileStoredInParts()
    {
        // 20000 goods, L00000 to L19999, each with a 13-digit barcode of 68 followed by its number
        // padded to 11 digits, so no two barcodes are equal.
        constexpr int count = 20000;
        QList<QStringList> rows = {{"商品编码", "商品名称", "商品条码", "商品类别"}};
        for (int i = 0; i < count; ++i)
            rows << QStringList{QStringLiteral("L%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("长单%1").arg(i),
                                QStringLiteral("68%1").arg(i, 11, 10, QChar(u'0')), "零食"};
        SheetFiles::WriteCsv(path("long.csv"), rows, "UTF-8", true);
        const QString before = TestDb::dump(goodsTables);
        // On a file this counts the goods triggers that feed goods_fts, and the checks expect
        // three; on a server it returns 3 so the same checks pass.
        auto triggers = [] {
            return TestDb::onServer()
                       ? 3
                       : TestDb::value(QStringLiteral("select count(*) from sqlite_master where type='trigger'"
                                                      " and tbl_name='goods' and sql like '%goods_fts%'"))
                             .toInt();
        };

        // The failure comes at L19990, near the end of the file, so earlier parts were already
        // stored when it hits.
        TestDb::failWhen(QStringLiteral("full"), QStringLiteral("before insert on goods"), QStringLiteral("磁盘已满"),
                         QStringLiteral("new.spno='L19990'"));
        ImportResult r = run(path("long.csv"), ImportKind::Goods, false);
        QVERIFY(!r.ok && r.error.contains(QStringLiteral("磁盘已满")));
        QCOMPARE(TestDb::dump(goodsTables), before);
        QCOMPARE(triggers(), 3);
        TestDb::stopFailing(QStringLiteral("full"));

        ImportOptions o;
        o.dryRun = false;
        // Cancels once 19900 rows are reported, again after most parts were stored.
        o.progress = [](int done, int) { return done < count - 100; };
        r = Import::Run(path("long.csv"), o);
        QVERIFY(!r.ok && r.cancelled);
        QCOMPARE(TestDb::dump(goodsTables), before);
        QCOMPARE(triggers(), 3);

        r = run(path("long.csv"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.summary(), QStringLiteral("新增 20000 条，更新 0 条，跳过 0 条"));
        // Half of them changed, the others as they are; a barcode of the file once more is refused.
        for (int i = 1; i <= count; i += 2)
            rows[i][1] = QStringLiteral("改长%1").arg(i - 1);
        // Odd list indexes hold even codes, so L00000, L00002 and so on up to L19998 are renamed,
        // 10000 in all. The added row reuses L00000's barcode and is the one skipped.
        rows << QStringList{"L99999", "重复条码", rows[1][2], "零食"};
        SheetFiles::WriteCsv(path("long.csv"), rows, "UTF-8", true);
        r = run(path("long.csv"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Every goods row counts as updated, the 10000 unchanged ones included.
        QCOMPARE(r.summary(), QStringLiteral("新增 0 条，更新 20000 条，跳过 1 条"));
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goods where spno like 'L%'")).toInt(), count);
        QCOMPARE(
            TestDb::value(QStringLiteral("select count(*) from goods where spno like 'L%' and spname like '改长%'"))
                .toInt(),
            count / 2);
        QCOMPARE(triggers(), 3);
        // 长单19998 finds nothing because L19998 was renamed, while L19999 kept its first name;
        // L00001 is found by its code.
        const QList<std::pair<QString, QString>> searches = {{"改长0", "L00000"},
                                                             {"L00001", "L00001"},
                                                             {"改长19998", "L19998"},
                                                             {"长单19999", "L19999"},
                                                             {"长单19998", ""}};
        searchFinds(searches);
    }

    // The goods search finds imported goods by name, code, help code and barcode, changed
    // goods by their new names and no longer by their old ones, and goods added after an
    // import (failed or not) as well; a file's index holds exactly what the goods hold.
    void searchIndexAfterImport()
    {
        const QStringList titles = {"商品编码", "商品名称", "商品条码", "商品类别", "零售单价"};
        // Three goods; NEW004's name is plain Latin text.
        SheetFiles::WriteCsv(path("a.csv"),
                             {titles,
                              {"NEW001", "乌龙茶王", "6911111111118", "饮料", "5"},
                              {"NEW002", "矿泉水大瓶", "6922222222229", "饮料", "2"},
                              {"NEW004", "Cola Zero", "", "饮料", "3"}},
                             "UTF-8");
        ImportResult r = run(path("a.csv"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The second file renames NEW001, changes only NEW002's price through its code in lower
        // case, and puts NEW004's name in upper case; empty cells keep the stored values.
        SheetFiles::WriteCsv(path("b.csv"),
                             {titles,
                              {"NEW001", "茉莉花茶", "", "", ""},
                              {"new002", "", "", "", "2.5"},
                              {"NEW004", "COLA ZERO", "", "", ""}},
                             "UTF-8");
        // With no condition the trigger fails every goods update, so the second import fails once
        // before it succeeds.
        TestDb::failWhen(QStringLiteral("full"), QStringLiteral("before update on goods"), QStringLiteral("磁盘已满"));
        QVERIFY(!run(path("b.csv"), ImportKind::Goods, false).ok);
        TestDb::stopFailing(QStringLiteral("full"));
        r = run(path("b.csv"), ImportKind::Goods, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.summary(), QStringLiteral("新增 0 条，更新 3 条，跳过 0 条"));
        // Another letter case is a change of its own.
        QCOMPARE(TestDb::rows(QStringLiteral("select spname, lsprice from goods where spno in ('NEW002', 'NEW004')"
                                             " order by spno")),
                 QStringLiteral("矿泉水大瓶:2.5,COLA ZERO:3"));
        // Added outside any import, to show the index also follows ordinary writes.
        TestDb::addGoods(QStringLiteral("NEW003"), QStringLiteral("红茶饮料"));
        // WLCW, the help code made from the first name, still finds NEW001 after the rename, while
        // the old name 乌龙茶 no longer does.
        const QList<std::pair<QString, QString>> searches = {
            {"茉莉花", "NEW001"}, {"WLCW", "NEW001"},   {"6911111111118", "NEW001"}, {"乌龙茶", ""},
            {"矿泉水", "NEW002"}, {"new002", "NEW002"}, {"KQSDP", "NEW002"},         {"红茶饮", "NEW003"}};
        searchFinds(searches);
    }

    // Files refused whole, whatever the rows: in words, nothing stored.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("reason");
        // After refusedFiles' replacements this row leaves a worksheet with no sheetData element
        // at all.
        QTest::newRow("empty sheet") << QStringLiteral("<sheetData/>")
                                     << QStringLiteral("工作表是空的，没有可导入的行");
        QTest::newRow("titles only") << SheetFiles::InlineRow(1, {"商品编码", "商品名称"})
                                     << QStringLiteral("只有标题行，没有可导入的数据");
        QTest::newRow("no titles") << SheetFiles::InlineRow(1, {"甲", "乙"}) + SheetFiles::InlineRow(2, {"1", "2"})
                                   << QStringLiteral("找不到标题行");
        QTest::newRow("no code column") << SheetFiles::InlineRow(1, {"商品名称", "零售单价"}) +
                                               SheetFiles::InlineRow(2, {"茶", "2"})
                                        << QStringLiteral("文件中没有“商品编码”列");
        // The row string closes sheetData and opens a new one so that mergeCells lands after the
        // rows; refusedFiles removes the empty pair left at the end. Only the merge in the title
        // row, B2:C2, is the reason; the heading merged over row 1 is not.
        QTest::newRow("merged titles")
            << SheetFiles::InlineRow(1, {"商品资料"}) +
                   SheetFiles::InlineRow(2, {"商品编码", "商品名称", "", "商品类别"}) +
                   SheetFiles::InlineRow(3, {"X1", "茶", "大包", "零食"}) +
                   QStringLiteral("</sheetData><mergeCells><mergeCell ref=\"A1:D1\"/><mergeCell ref=\"B2:C2\"/>"
                                  "</mergeCells><sheetData>")
            << QStringLiteral("标题行有合并单元格 B2:C2");
    }
    void refusedFiles()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, reason);
        // For the merged case the wrapper gives
        // …</sheetData><mergeCells>…</mergeCells><sheetData></sheetData>, and removing the final
        // empty pair leaves mergeCells last. For the empty sheet the replace turns
        // <sheetData><sheetData/></sheetData> into <sheetData></sheetData>, which the removal then
        // drops.
        QString xml = QStringLiteral("<sheetData>") + sheet + QStringLiteral("</sheetData>");
        xml.replace(QStringLiteral("<sheetData><sheetData/>"), QStringLiteral("<sheetData>"));
        xml.remove(QStringLiteral("<sheetData></sheetData>"));
        SheetFiles::WriteZip(path("r.xlsx"), SheetFiles::Workbook(xml));
        const QString before = TestDb::dump(goodsTables);
        // The dry run and the import must both refuse with the same reason.
        for (bool dry : {true, false}) {
            const ImportResult r = run(path("r.xlsx"), ImportKind::Goods, dry);
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(reason), qPrintable(r.error));
        }
        QCOMPARE(TestDb::dump(goodsTables), before);
    }

    // Members: a type by name or code, a birthday by date style, an 18-digit identity number
    // kept as text; an update keeps points and spending; a repeated name is taken with a
    // warning.
    void members()
    {
        // M1 starts with opening points 10, total points 25 and spending 300.
        TestDb::exec(QStringLiteral("insert into member(membercode, membername, typeno, qcscore, hjscore, hjje, state)"
                                    " values('M1','老王','01',10,25,300,'正常')"));
        // Row 2 updates M1 with a type by name, points 99, spending 1 and an empty name. Row 3
        // adds M2 with a type by code, an 18-character identity number ending in X and a
        // date-styled birthday. Rows 4 and 5 come from InlineRow, so every cell is text; row 4's
        // type and row 5's sex are invalid.
        const QString sheet =
            QStringLiteral("<sheetData>") +
            SheetFiles::InlineRow(
                1, {"卡号", "姓名", "会员等级", "性别", "身份证号码", "当前积分", "累计消费金额", "生日"}) +
            SheetFiles::Row(2, {"M1", "", "金卡", "", "", 99, 1, ""}) +
            SheetFiles::Row(3, {"M2", "老王", "01", "女", "11010519491231002X", 50, 120, QDate(1990, 5, 1)}) +
            SheetFiles::InlineRow(4, {"M3", "小李", "银卡", "", "", "", "", ""}) +
            SheetFiles::InlineRow(5, {"M4", "小张", "01", "未知", "", "", "", ""}) + QStringLiteral("</sheetData>");
        SheetFiles::WriteZip(path("m.xlsx"), SheetFiles::Workbook(sheet));
        const ImportResult r = run(path("m.xlsx"), ImportKind::Members, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Added M2, updated M1, skipped rows 4 and 5.
        QCOMPARE(r.summary(), QStringLiteral("新增 1 条，更新 1 条，跳过 2 条"));
        QCOMPARE(
            problems(r).join(u'\n'),
            QStringList({"~2:累计消费金额:已有会员的累计消费金额保持不变", "~3:姓名:相同名称的会员已存在（M1）",
                         "4:会员等级:会员类别“银卡”不存在（可选择新建缺少的会员类别）", "5:性别:性别只能是“男”或“女”"})
                .join(u'\n'));
        // The file's current points go to qcscore (M1: 10 becomes 99), while M1's hjscore 25 and
        // hjje 300 stay; the new M2 takes 120 as spending and starts at hjscore 0. The empty cell
        // keeps M1's name, and a new member gets state 正常.
        QCOMPARE(TestDb::rows(QStringLiteral("select membercode, membername, typeno, sex, sfz, birthday,"
                                             " qcscore, hjscore, hjje, state from member order by membercode"),
                              QStringLiteral("\n"), QStringLiteral("|")),
                 QStringLiteral("M1|老王|02||||99|25|300|正常\n"
                                "M2|老王|01|女|11010519491231002X|1990-05-01 00:00:00|50|0|120|正常"));
    }

    // Vendors through the vendor rules: the help code from pinyin, a category by name.
    void vendors()
    {
        // GB18030 text without a BOM; row 3 has no name.
        SheetFiles::WriteCsv(path("v.csv"),
                             {{"供应商编码", "供应商名称", "类别", "联系人", "电话"},
                              {"V1", "华润饮料", "食品厂", "刘", "0755-1234"},
                              {"V2", "", "食品厂", "", ""}},
                             "GB18030");
        const ImportResult r = run(path("v.csv"), ImportKind::Vendors, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Only row 3 is refused; V1 is stored with help code HRYL from its name, category 01 found
        // by the name 食品厂 and opening amount 0.
        QCOMPARE(problems(r), QStringList({"3:供应商名称:厂商名称不能为空"}));
        QCOMPARE(
            TestDb::rows(QStringLiteral("select sellerno, sellername, hlpcode, typeno, psn, phone, qcje from seller")),
            QStringLiteral("V1:华润饮料:HRYL:01:刘:0755-1234:0"));
    }

    // Opening stock through the opening balances' rules: by code or by barcode, an existing
    // row updated, unknown goods refused; once a document exists the file is refused whole.
    void openingStock()
    {
        // S02 gets an opening row of quantity 1 and amount 2 before the file is read.
        TestDb::addGoods(QStringLiteral("S02"), QStringLiteral("可乐"));
        TestDb::exec(QStringLiteral("insert into bala(spno,qcsl,qcje,grsl,fgsl,pdsl,xssl,fxsl,lssl)"
                                    " values('S02',1,2,0,0,0,0,0,0)"));
        // Row 2 finds S01 by barcode alone, row 3 gives S02 only an amount, row 4 names goods that
        // do not exist and row 5 names S01 again. QVariant() cells write no record, so they read
        // as empty.
        SheetFiles::WriteXls(path("o.xls"), {{"商品编码", "商品条码", "期初数量", "期初金额"},
                                             {"", "6900000000011", 10.0, 21.0},
                                             {"S02", QVariant(), QVariant(), 9.5},
                                             {"NOPE", QVariant(), 1.0, 1.0},
                                             {"S01", QVariant(), 3.0, 3.0}});
        ImportResult r = run(path("o.xls"), ImportKind::Opening, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(problems(r), QStringList({"4:商品编码:商品不存在", "5:商品编码:商品已存在（与第 2 行是同一商品）"}));
        QCOMPARE(r.summary(), QStringLiteral("新增 1 条，更新 1 条，跳过 2 条"));
        // S01 is new with 10 and 21; S02 kept its quantity 1 and took amount 9.5, so empty cells
        // leave stored values alone.
        QCOMPARE(TestDb::rows(QStringLiteral("select spno, qcsl, qcje from bala order by spno")),
                 QStringLiteral("S01:10:21,S02:1:9.5"));

        // Any document, here one of type 101, stops opening stock: even a dry run is then refused
        // as a whole.
        TestDb::addDocument(1, QStringLiteral("101"), {{QStringLiteral("S01"), 1, 1}});
        r = run(path("o.xls"), ImportKind::Opening, true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("系统已开始业务，不允许操作")), qPrintable(r.error));
    }

    // Many rows, stored in batches: each row with its own values as one stored at a time would
    // be (opening stock new and changed; members new with their spending, changed ones keeping
    // theirs, the one named on a document keeping his opening points).
    void manyRowsInBatches()
    {
        // 150 goods, G000 to G149; the first 50 (codes below G050 in text order) already have
        // opening rows of 1 and 1.
        QStringList goods;
        for (int i = 0; i < 150; ++i)
            goods << QStringLiteral("('G%1','品%1','02')").arg(i, 3, 10, QChar(u'0'));
        TestDb::exec(QStringLiteral("insert into goods(spno, spname, typeno) values") + goods.join(u','));
        TestDb::exec(QStringLiteral("insert into bala(spno,qcsl,qcje,grsl,fgsl,pdsl,xssl,fxsl,lssl)"
                                    " select spno,1,1,0,0,0,0,0,0 from goods where spno < 'G050'"));
        QList<QStringList> opening = {{"商品编码", "期初数量", "期初金额"}};
        for (int i = 0; i < 150; ++i)
            opening << QStringList{QStringLiteral("G%1").arg(i, 3, 10, QChar(u'0')), QString::number(i + 0.5),
                                   QString::number(i * 2)};
        // The row for Gn carries quantity n + 0.5 and amount 2n, for example 7.5 and 14 for G007.
        SheetFiles::WriteCsv(path("o.csv"), opening, "UTF-8");
        ImportResult r = run(path("o.csv"), ImportKind::Opening, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // G050 to G149 are added, and G000 to G049 updated.
        QCOMPARE(r.summary(), QStringLiteral("新增 100 条，更新 50 条，跳过 0 条"));
        // All 150 rows hold exactly their own values, with the movement columns left at 0.
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from bala b join goods g on g.spno=b.spno"
                                              " where b.qcsl = cast(substr(b.spno, 2) as integer) + 0.5"
                                              " and b.qcje = 2 * cast(substr(b.spno, 2) as integer)"
                                              " and b.grsl = 0 and b.lssl = 0"))
                     .toInt(),
                 150);

        QStringList members;
        for (int i = 0; i < 100; ++i)
            members << QStringLiteral("('M%1','旧%1','01',5,7,9,'正常')").arg(i, 3, 10, QChar(u'0'));
        // M000 to M099 with opening points 5, total points 7 and spending 9.
        TestDb::exec(QStringLiteral("insert into member(membercode, membername, typeno, qcscore, hjscore, hjje, state)"
                                    " values") +
                     members.join(u','));
        TestDb::addDocument(1, QStringLiteral("301"), {{QStringLiteral("S01"), 1, 1}});
        // M050 becomes the member named on the one document.
        TestDb::exec(QStringLiteral("update djm set membercode='M050'"));
        // The file covers M050 to M199: name 新n, type by name, points n and spending 2n.
        QList<QStringList> rows = {{"会员卡号", "会员名称", "会员类别", "当前积分", "累计消费金额"}};
        for (int i = 50; i < 200; ++i)
            rows << QStringList{QStringLiteral("M%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("新%1").arg(i),
                                "普通会员", QString::number(i), QString::number(i * 2)};
        SheetFiles::WriteCsv(path("m.csv"), rows, "UTF-8");
        r = run(path("m.csv"), ImportKind::Members, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // M100 to M199 are added and M050 to M099 updated.
        QCOMPARE(r.summary(), QStringLiteral("新增 100 条，更新 50 条，跳过 0 条"));
        // M049 is not in the file and stays as it was. M050, named on a document, gets the new
        // name but keeps opening points 5, while M051 takes points 51. Updated members keep
        // hjscore 7 and spending 9; new ones start at hjscore 0 with spending 2n, for example 326
        // for M163.
        QCOMPARE(TestDb::rows(QStringLiteral("select membercode, membername, typeno, qcscore, hjscore, hjje from member"
                                             " where membercode in ('M049','M050','M051','M099','M100','M163','M199')"
                                             " order by membercode"),
                              QStringLiteral("\n"), QStringLiteral("|")),
                 QStringLiteral("M049|旧049|01|5|7|9\n"
                                "M050|新50|01|5|7|9\n"
                                "M051|新51|01|51|7|9\n"
                                "M099|新99|01|99|7|9\n"
                                "M100|新100|01|100|0|200\n"
                                "M163|新163|01|163|0|326\n"
                                "M199|新199|01|199|0|398"));
        // In text order >= 'M051' covers M051 to M199, and none of them differs in name or points
        // from its number.
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from member where membercode >= 'M051'"
                                              " and (membername <> '新' || cast(substr(membercode, 2) as integer)"
                                              " or qcscore <> cast(substr(membercode, 2) as integer))"))
                     .toInt(),
                 0);
        // Each of the 100 new members got a creation date and state 正常.
        QCOMPARE(TestDb::value(QStringLiteral("select count(*) from member where membercode >= 'M100'"
                                              " and createdate is not null and state = '正常'"))
                     .toInt(),
                 100);
    }

    // The template's titles map every field by themselves; a title the user mapped by hand
    // is remembered for the next file; the problem list is written beside the file.
    void templateMappingAndProblemFile()
    {
        // For each kind a template is written and its titles read back, and ReadTitles must map
        // title i to field i for every field.
        for (ImportKind k : {ImportKind::Goods, ImportKind::Members, ImportKind::Vendors, ImportKind::Opening}) {
            const QString file = path(ImportColumns::KindWord(k) + QStringLiteral(".xlsx"));
            QString why;
            QVERIFY2(Import::WriteTemplate(k, file, &why), qPrintable(why));
            const ImportResult t = Import::ReadTitles(file, k);
            QVERIFY2(t.ok, qPrintable(t.error));
            QList<int> all;
            for (int i = 0; i < ImportColumns::Fields(k).size(); ++i)
                all << i;
            QCOMPARE(t.mapping, all);
            // The example row passes the checks (the goods' category is the first one).
            const ImportResult dry = run(file, k, true);
            // Only the opening-stock template's dry run may fail; the other templates' example
            // rows must pass.
            QVERIFY2(dry.ok || k == ImportKind::Opening, qPrintable(dry.error));
        }
        // A title that no field knows maps to -1.
        QCOMPARE(ImportColumns::FieldOfTitle(ImportKind::Goods, QStringLiteral("自定义价")), -1);
        // Maps 自定义价 to field 10 and marks 商品条码 as not imported, both kept for later suggestions.
        ImportColumns::RememberMapping(ImportKind::Goods, {QStringLiteral("自定义价"), QStringLiteral("商品条码")},
                                       {10, -1});
        // Suggestions trim the spaces around a title, the remembered -1 wins over 商品条码's own
        // field, and 商品编码(必填) still maps to field 0.
        QCOMPARE(
            ImportColumns::SuggestMapping(ImportKind::Goods, {QStringLiteral(" 自定义价 "), QStringLiteral("商品条码"),
                                                              QStringLiteral("商品编码(必填)")}),
            QList<int>({10, -1, 0}));

        ImportResult r;
        // A single refusal (warning false) on row 3.
        r.problems = {{3, QStringLiteral("条码"), QStringLiteral("条码已被商品 S01 使用"), false}};
        // The problems file sits beside the source, with _问题 added before the extension.
        const QString beside = Import::ProblemsPathBeside(path("货品.xlsx"));
        QCOMPARE(beside, path("货品_问题.xlsx"));
        QString why;
        QVERIFY2(Import::WriteProblems(r, beside, &why), qPrintable(why));
        QStringList cells;
        // The callback receives each row's cells and returns true to keep reading.
        QVERIFY(SheetReader::Read(beside, [&](int, const QList<SheetCell> &c) {
                    for (const SheetCell &x : c)
                        cells << x.text;
                    return true;
                }).ok);
        // A title row, then one line per problem whose last column says the row was skipped, as it
        // is for a problem that is not a warning.
        QCOMPARE(cells.join(u'|'), QStringLiteral("行号|列|问题|处理|3|条码|条码已被商品 S01 使用|跳过"));
    }
};

// Builds main() without a GUI application; the moc include is needed because TestImport is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_Import.moc"
