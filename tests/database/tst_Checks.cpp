/*
 * Database checks for the DBFun lookups: whether a code is referenced anywhere, whether a record
 * or near-duplicate exists, goods and seller search, member points and module names. Each test
 * declares a TestDb first. It then fills the tables it needs with TestDb::exec, addGoods and
 * addDocument, and asserts on the DBFun result. Steps that depend on the database kind branch on
 * TestDb::onServer. Most lookups tested here compare codes and names without regard to letter
 * case.
 */
#include "DBFun.h"
#include "Sql.h"
#include "TestDb.h"

#include <QtTest>

using namespace DBFun;

class TestChecks : public QObject {
    Q_OBJECT
private slots:
    void inUse();
    void recordExistsOnlyForKnownPairs();
    void duplicates();
    void findGoods_data();
    void findGoods();
    void findGoodsLeavesCodeWhenNothingMatches();
    void findGoodsIndexFollowsChanges();
    void findGoodsAgreesWithPlainScan();
    void findGoodsAfterVacuum();
    void findSeller();
    void memberPoints();
    void moduleName();
};

void TestChecks::inUse()
{
    TestDb db;
    TestDb::addGoods("G-LIVE");
    TestDb::addGoods("G-VOID");
    TestDb::addGoods("G-BALA");
    TestDb::addGoods("G-FREE");
    TestDb::addDocument(1, "101", {{"G-LIVE", 1, 1}});
    // The document header gets a seller and a member, so S1 and M1 are found through djm.
    TestDb::exec("update djm set sellerno='S1', membercode='M1' where pid=1");
    // The djm2 and djd2 rows form a voided document; its operator, seller, member and goods still
    // count as in use.
    TestDb::exec("insert into djm2(pid, djtype, psn_dj, sellerno, membercode) values(2, '101', '王五', 'S2', 'M2')");
    TestDb::exec("insert into djd2(pid, xh, spno, sl) values(2, 1, 'G-VOID', 1)");
    // A balance row counts as a use even when all its quantities are zero.
    TestDb::exec("insert into bala(spno, qcsl) values('G-BALA', 0)");
    TestDb::exec("insert into djmfee(pid, psn_dj) values(1, '赵六')");
    TestDb::exec("insert into djsk2(pid, xh, skno) values(2, 1, 'BANK')");
    TestDb::exec("insert into djsk(pid, xh, skno) values(1, 1, 'CASH')");
    // A member with a type puts the type in use. The member M9 itself is not in use, because no
    // document names it.
    TestDb::exec("insert into member(membercode, membername, typeno) values('M9', 'x', 'VIP1')");
    TestDb::exec("update goods set brandno='BR1' where spno='G-FREE'");

    QVERIFY(GoodsInUse("G-LIVE"));
    QVERIFY(GoodsInUse("g-live")); // codes compare without case
    QVERIFY(GoodsInUse("G-VOID")); // only in a voided line
    QVERIFY(GoodsInUse("G-BALA")); // only a balance row, all zero
    QVERIFY(!GoodsInUse("G-FREE"));
    QVERIFY(OperatorInUse("admin"));
    QVERIFY(OperatorInUse("王五"));
    QVERIFY(OperatorInUse("赵六"));
    QVERIFY(!OperatorInUse("nobody"));
    QVERIFY(SellerInUse("S1"));
    QVERIFY(SellerInUse("S2"));
    QVERIFY(!SellerInUse("S3"));
    QVERIFY(MemberInUse("M1"));
    QVERIFY(MemberInUse("M2"));
    QVERIFY(!MemberInUse("M9"));
    QVERIFY(PayMethodInUse("CASH"));
    QVERIFY(PayMethodInUse("BANK"));
    QVERIFY(!PayMethodInUse("CARD"));
    QVERIFY(MemberTypeInUse("VIP1"));
    QVERIFY(!MemberTypeInUse("VIP2"));
    QVERIFY(BrandInUse("BR1"));
    QVERIFY(!BrandInUse("BR2"));
    // The expense tables may be missing in an older database: the check still answers.
    TestDb::exec("drop table djmfee");
    TestDb::exec("drop table djmfee2");
    QVERIFY(OperatorInUse("王五"));
    QVERIFY(!OperatorInUse("nobody"));
    // The expense table is recreated with only pid and psn_dj, and the operator check still finds
    // a name there.
    TestDb::exec("create table djmfee(pid integer, psn_dj text)");
    TestDb::exec("insert into djmfee values(1, '孙七')");
    QVERIFY(OperatorInUse("孙七"));
}

// RecordExists accepts only table and column pairs it knows and throws DbError for any other. That
// covers a table name followed by more SQL, and a pair such as operator and pwd. A quote in the
// value matches literally, and a prefix of the code is not a match.
void TestChecks::recordExistsOnlyForKnownPairs()
{
    TestDb db;
    TestDb::addGoods("A'1");
    QVERIFY(RecordExists("goods", "spno", "A'1"));
    QVERIFY(RecordExists("goods", "spno", "a'1"));
    QVERIFY(!RecordExists("goods", "spno", "A'"));
    QVERIFY(!RecordExists("member", "membercode", "x"));
    QVERIFY_THROWS_EXCEPTION(DbError, RecordExists("goods; drop table goods", "spno", "x"));
    QVERIFY_THROWS_EXCEPTION(DbError, RecordExists("operator", "pwd", ""));
    // The goods row is still found after the rejected table name, so none of that text ran.
    QVERIFY(RecordExists("goods", "spno", "A'1"));
    // HasDocuments turns true once any document header exists, even one without lines.
    QVERIFY(!HasDocuments());
    TestDb::addDocument(1, "302", {});
    QVERIFY(HasDocuments());
}

void TestChecks::duplicates()
{
    TestDb db;
    TestDb::exec("insert into goods(spno, spname, spmodal) values('1', '可乐', '500ml'), ('2', '可乐', '1.25L'),"
                 " ('3', '雪碧', null)");
    // The row's own code is left out, so saving an unchanged goods is not a duplicate. Models
    // compare without case, and a null model equals an empty one.
    QVERIFY(!DuplicateGoods("1", "可乐", "500ml")); // its own row
    QVERIFY(DuplicateGoods("9", "可乐", "500ML"));
    QVERIFY(!DuplicateGoods("9", "可乐", "2L"));
    QVERIFY(DuplicateGoods("9", "雪碧", "")); // no model is the same as an empty one

    TestDb::exec("insert into seller(sellerno, sellername) values('S1', '华润万家')");
    QVERIFY(DuplicateSellerName("S2", "华润万家"));
    // Seller and member names also leave out their own code; member names compare without case.
    QVERIFY(!DuplicateSellerName("S1", "华润万家"));
    TestDb::exec("insert into member(membercode, membername) values('M1', 'Li Lei')");
    QVERIFY(DuplicateMemberName("M2", "li lei"));
    QVERIFY(!DuplicateMemberName("M1", "Li Lei"));
}

// Search text is matched as a part of code, name, model, barcode or help code, without case. %, _,
// backslash and quotes are taken literally: "50%" finds only G3, and "A_B" does not also find G7,
// whose name has AXB.
void TestChecks::findGoods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("code");
    QTest::newRow("part of one barcode") << "9012" << 1 << "G1";
    QTest::newRow("full barcode") << "6901234567892" << 1 << "G1";
    QTest::newRow("help code any case") << "kkkl" << 1 << "G1";
    QTest::newRow("name part, two goods") << "可乐" << 2 << "";
    QTest::newRow("model") << "500ml" << 1 << "G1";
    QTest::newRow("percent is literal") << "50%" << 1 << "G3";
    QTest::newRow("underscore is literal") << "A_B" << 1 << "G4";
    QTest::newRow("backslash") << "C\\D" << 1 << "G5";
    QTest::newRow("quote") << "O'Neil" << 1 << "G6";
    QTest::newRow("double quote") << "12\"屏" << 1 << "G8";
    QTest::newRow("two-char quote") << "2\"" << 1 << "G8";
    QTest::newRow("lower case code") << "g1" << 1 << "G1";
}

void TestChecks::findGoods()
{
    TestDb db;
    TestDb::exec("insert into goods(spno, spname, spmodal, barcode, hlpcode) values"
                 "('G1', '可口可乐', '500ml', '6901234567892', 'KKKL'),"
                 "('G2', '百事可乐', '2L', '6909999999999', 'BSKL'),"
                 "('G3', '酸奶 50%脂', '', '', ''),"
                 "('G4', '毛巾A_B', '', '', ''),"
                 "('G5', '路径C\\D', '', '', ''),"
                 "('G6', 'O''Neil 薯片', '', '', ''),"
                 "('G7', '毛巾AXB', '', '', ''),"
                 "('G8', '显示器', '12\"屏', '', '')");
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, code);
    // found starts as a marker. With one match it must become that goods' code; with several it
    // must hold one of the goods codes.
    QString found = "unchanged";
    QCOMPARE(FindGoods(text, found), count);
    if (count == 1)
        QCOMPARE(found, code);
    else
        QVERIFY(found.startsWith('G'));
}

void TestChecks::findGoodsLeavesCodeWhenNothingMatches()
{
    TestDb db;
    TestDb::addGoods("G1", "面包");
    QString code = "before";
    // When nothing matches, the caller's code is left untouched. A lone % is literal, so it
    // matches nothing here.
    QCOMPARE(FindGoods("牛奶", code), 0);
    QCOMPARE(code, QStringLiteral("before"));
    QCOMPARE(FindGoods("%", code), 0);
    QCOMPARE(code, QStringLiteral("before"));
}

void TestChecks::findGoodsIndexFollowsChanges()
{
    TestDb db;
    TestDb::exec("insert into goods(spno, spname, barcode) values('G1', '旧名称商品', '1234567890123')");
    QString code;
    // The search must follow inserts, updates and deletes: after the update the old name and
    // barcode stop matching, and after the delete the row is gone.
    QCOMPARE(FindGoods("旧名称", code), 1);
    TestDb::exec("update goods set spname='新名称商品', barcode='9999999999999' where spno='G1'");
    QCOMPARE(FindGoods("旧名称", code), 0);
    QCOMPARE(FindGoods("新名称", code), 1);
    QCOMPARE(FindGoods("1234567890123", code), 0);
    QCOMPARE(FindGoods("9999999999999", code), 1);
    TestDb::exec("update goods set inprice=5 where spno='G1'"); // other columns leave the index alone
    QCOMPARE(FindGoods("新名称", code), 1);
    TestDb::exec("delete from goods where spno='G1'");
    QCOMPARE(FindGoods("新名称", code), 0);
}

void TestChecks::findGoodsAgreesWithPlainScan()
{
    TestDb db;
    const QStringList names{"可口可乐", "百事可乐 Max", "雪碧ÉCLAIR", "矿泉水_大", "O'Neil 100%", "ABCabc"};
    // Sixty goods built from six names, seven suffixes, four models, eleven-digit padded barcodes
    // and nine help codes overlap often. For i = 3 the goods is SP003, its model is 750ml, its
    // barcode is 69 followed by 23757 padded to 00000023757, and its help code is HC3.
    for (int i = 0; i < 60; ++i)
        TestDb::exec("insert into goods(spno, spname, spmodal, barcode, hlpcode) values(:no, :name, :m, :b, :h)",
                     {{":no", QStringLiteral("SP%1").arg(i, 3, 10, QLatin1Char('0'))},
                      {":name", names.at(i % names.size()) + QString::number(i % 7)},
                      {":m", QStringLiteral("%1ml").arg(250 * (i % 4))},
                      {":b", QStringLiteral("69%1").arg(i * 7919, 11, 10, QLatin1Char('0'))},
                      {":h", QStringLiteral("HC%1").arg(i % 9)}});
    // For each probe, FindGoods must count the same rows as a plain LIKE scan over the five
    // columns, with LikeContains escaping the text by backslash. The probes cover case, accents,
    // literal % and _, quotes, code prefixes and a miss.
    const QStringList probes{"可乐",  "可口可", "乐 M", "max",  "MAX 3", "ÉCL",     "écl",
                             "水_大", "水%大",  "100%", "'Ne",  "abc",   "ABCABC",  "250m",
                             "0000",  "69000",  "hc1",  "SP00", "sp059", "nothing", "乐1"};
    for (const QString &p : probes) {
        QString code;
        const int ours = FindGoods(p, code);
        const int plain =
            TestDb::value("select count(*) from goods where spno like :t escape '\\' or spname like :t escape '\\'"
                          " or spmodal like :t escape '\\' or barcode like :t escape '\\'"
                          " or hlpcode like :t escape '\\'",
                          {{":t", LikeContains(p)}})
                .toInt();
        QVERIFY2(ours == plain, qPrintable(QStringLiteral("%1: %2 vs %3").arg(p).arg(ours).arg(plain)));
    }
}

void TestChecks::findGoodsAfterVacuum()
{
    TestDb db;
    for (int i = 1; i <= 9; ++i)
        TestDb::exec("insert into goods(spno, spname) values(:no, :name)",
                     {{":no", QStringLiteral("G%1").arg(i)}, {":name", QStringLiteral("商品名称%1号").arg(i)}});
    // Gaps at the front: a compaction that renumbered rows would shift every later goods.
    TestDb::exec("delete from goods where spno in ('G1', 'G2', 'G3', 'G5')");
    TestDb::exec("vacuum");
    QString code;
    // Only G7's name contains this part; G2 was deleted before the compaction, so its name finds
    // nothing.
    QCOMPARE(FindGoods("名称7号", code), 1);
    QCOMPARE(code, QStringLiteral("G7"));
    QCOMPARE(FindGoods("名称2号", code), 0);
    QVariantMap params;
    // The returned clause refers to the goods table as g and fills params with the values to bind
    // by key.
    const QString where = GoodsSearchCondition("商品名称", params);
    SqlQuery q(QStringLiteral("select g.spno from goods g where ") + where + QStringLiteral(" order by g.spno"));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    QStringList found;
    for (q.exec(); q.next();)
        found << q.toString(0);
    // All five remaining goods share the searched name, so the codes come back as G4 and G6 to G9
    // in code order.
    QCOMPARE(found.join(QLatin1Char(',')), QStringLiteral("G4,G6,G7,G8,G9"));
    // A file's search index still agrees with the goods rows it was built from.
    if (!TestDb::onServer())
        TestDb::exec("insert into goods_fts(goods_fts, rank) values('integrity-check', 1)");
    // A goods changed after the compaction is found under its new name only.
    TestDb::exec("update goods set spname='新的叫法' where spno='G8'");
    QCOMPARE(FindGoods("新的叫法", code), 1);
    QCOMPARE(code, QStringLiteral("G8"));
    QCOMPARE(FindGoods("名称8号", code), 0);
}

void TestChecks::findSeller()
{
    TestDb db;
    TestDb::exec("insert into seller(sellerno, sellername, hlpcode) values('S01', '华润万家', 'HRWJ'), ('S02', "
                 "'万家福', 'WJF')");
    QString code, name;
    // The help code matches without case, and a single match fills both code and name. In "S0_"
    // the underscore is literal, so nothing is found and code keeps its value.
    QCOMPARE(FindSeller("hrwj", code, name), 1);
    QCOMPARE(code, QStringLiteral("S01"));
    QCOMPARE(name, QStringLiteral("华润万家"));
    QCOMPARE(FindSeller("万家", code, name), 2);
    code = "keep";
    QCOMPARE(FindSeller("S0_", code, name), 0);
    QCOMPARE(code, QStringLiteral("keep"));
}

void TestChecks::memberPoints()
{
    TestDb db;
    // Points are the opening plus the accumulated points, with null counting as 0: M4 gives 10 +
    // (-3) = 7, and an unknown member gives 0.
    TestDb::exec("insert into member(membercode, membername, qcscore, hjscore) values"
                 "('M1', 'a', null, null), ('M2', 'b', 10, null), ('M3', 'c', null, 2.5), ('M4', 'd', 10, -3)");
    QCOMPARE(MemberPoints("M1"), 0.0);
    QCOMPARE(MemberPoints("M2"), 10.0);
    QCOMPARE(MemberPoints("M3"), 2.5);
    QCOMPARE(MemberPoints("m4"), 7.0);
    QCOMPARE(MemberPoints("none"), 0.0);
}

void TestChecks::moduleName()
{
    TestDb db;
    // An unknown module number gives an empty string rather than an error.
    QCOMPARE(ModuleName(16), QStringLiteral("系统帮助"));
    QCOMPARE(ModuleName(999), QString());
}

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_Checks.moc"
