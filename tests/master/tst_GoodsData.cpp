// Goods: the goods dialog's checks, the duplicate question, help codes, deletion and the
// catalogue list; brands.
#include "Answering.h"
#include "BrandData.h"
#include "GoodsData.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Builds a goods row with only the code, name, model and category set. Every other field keeps its
// GoodsRow default, and the category defaults to "01".
GoodsRow goods(const QString &spno, const QString &name, const QString &model = QString(),
               const QString &type = QStringLiteral("01"))
{
    GoodsRow r;
    r.spno = spno;
    r.spname = name;
    r.spmodal = model;
    r.typeno = type;
    return r;
}

// Counts every goods row. Tests compare it before and after an action to prove whether anything
// was written.
int goodsCount()
{
    return TestDb::value(QStringLiteral("select count(*) from goods")).toInt();
}

// Saves answering every question with `answer`; the questions asked land in *asked.
CheckResult save(GoodsRow &row, EditMode mode, bool answer, QStringList *asked = nullptr)
{
    // Hands the answer set that Answering supplies to GoodsData::Save, so one call runs the whole
    // check, question and save path.
    return Answering([&](const Answers &yes) { return GoodsData::Save(row, mode, yes); }, answer, asked);
}

// Collects column 0 of each row the query yields, in the order given, so the listed codes can be
// compared with an expected list.
QStringList listCodes(QSqlQuery q)
{
    QStringList l;
    while (q.next())
        l << q.value(0).toString();
    return l;
}

} // namespace

class TestGoodsData : public QObject {
    Q_OBJECT
private slots:
    // Each row fills just enough fields to pass the checks before it. The rows therefore show the
    // order of the checks: a blank code, then the name, then the category, then a code already
    // taken.
    void saveRefusalsInOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("spno");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const int add = int(EditMode::Add);
        // A code made of one space is refused as empty, so blank codes count as missing.
        QTest::newRow("code first") << add << " "
                                    << ""
                                    << ""
                                    << "商品编码不能为空"
                                    << "spno";
        QTest::newRow("name") << add << "N1"
                              << ""
                              << ""
                              << "商品名称不能为空"
                              << "spname";
        QTest::newRow("category") << add << "N1"
                                  << "水"
                                  << ""
                                  << "商品类别不能为空"
                                  << "typeno";
        // "g1" clashes with the stored "G1", so the existence check ignores case.
        QTest::newRow("code exists (case ignored)") << add << "g1"
                                                    << "水"
                                                    << "01"
                                                    << "商品编码已存在，不能重复"
                                                    << "spno";
    }
    void saveRefusalsInOrder()
    {
        QFETCH(int, mode);
        QFETCH(QString, spno);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db;
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("可乐"));
        GoodsRow r = goods(spno, name, QString(), type);
        QStringList asked;
        // Every question would be answered Yes here. An empty asked list together with a count of
        // 1 therefore proves the refusal came before any question and wrote nothing.
        const CheckResult res = save(r, EditMode(mode), true, &asked);
        QCOMPARE(res.message, message);
        QCOMPARE(res.focusField, focus);
        QCOMPARE(res.caption(), QStringLiteral("提示"));
        QVERIFY(asked.isEmpty());
        QCOMPARE(goodsCount(), 1);
    }

    void duplicateNameAndModelIsAsked()
    {
        TestDb db;
        // A is saved with model "330ml". The later rows compare their name and model against it.
        GoodsRow a = goods(QStringLiteral("A"), QStringLiteral("可乐"), QStringLiteral("330ml"));
        QVERIFY(save(a, EditMode::Add, false).ok());
        // Its own name and model are no duplicate when it is modified.
        a.lsprice = 3;
        QStringList asked;
        QVERIFY(save(a, EditMode::Modify, false, &asked).ok());
        QVERIFY(asked.isEmpty());
        // Same name, other model: no question.
        GoodsRow b = goods(QStringLiteral("B"), QStringLiteral("可乐"), QStringLiteral("500ml"));
        QVERIFY(save(b, EditMode::Add, false, &asked).ok());
        QVERIFY(asked.isEmpty());
        // Same name and model: asked; No saves nothing, Yes saves.
        GoodsRow c = goods(QStringLiteral("C"), QStringLiteral("可乐"), QStringLiteral("330ML"));
        // Answering No gives Cancelled and leaves the count at 2 (A and B). The same row saved
        // again with Yes makes the count 3.
        QCOMPARE(save(c, EditMode::Add, false, &asked).status, CheckResult::Cancelled);
        QCOMPARE(asked, QStringList{QStringLiteral("相同名称和型号的商品已存在，继续保存吗？")});
        QCOMPARE(goodsCount(), 2);
        QVERIFY(save(c, EditMode::Add, true).ok());
        QCOMPARE(goodsCount(), 3);
        // Two items without a model are duplicates too.
        GoodsRow d = goods(QStringLiteral("D"), QStringLiteral("雪碧")),
                 e = goods(QStringLiteral("E"), QStringLiteral("雪碧"));
        QVERIFY(save(d, EditMode::Add, false).ok());
        // D and E share a name and both have an empty model, so the second save asks the question,
        // and No cancels it.
        QCOMPARE(save(e, EditMode::Add, false).status, CheckResult::Cancelled);
    }

    void storedExactlyWithHelpCode()
    {
        TestDb db;
        // The code and name mix quotes, percent, underscore and backslash, and the name has 3000
        // more characters. The row must come back from Load unchanged.
        GoodsRow r =
            goods(QStringLiteral("X'1%_\\"), QStringLiteral("可口可乐 O'Neil \"100%\" a_b\\c") + QString(3000, u'长'),
                  QStringLiteral("1.25L"));
        r.brandno = QStringLiteral("B1");
        r.inprice = 1.005;
        r.lsprice = 2.675;
        r.score = 0.5;
        QVERIFY(save(r, EditMode::Add, false).ok());
        const std::optional<GoodsRow> back = GoodsData::Load(r.spno);
        QVERIFY(back);
        QCOMPARE(back->spname, r.spname);
        // Each Chinese character gives one capital initial: 可口可乐 gives KKKL and each 长 gives C.
        // Latin letters are upper-cased and digits stay. Spaces, quotes, percent, underscore and
        // backslash are dropped.
        QCOMPARE(back->hlpcode, QStringLiteral("KKKLONEIL100ABC") + QString(3000, u'C'));
        // Prices come back rounded half up at two decimals: 1.005 becomes 1.01 and 2.675 becomes
        // 2.68.
        QCOMPARE(back->inprice, 1.01);
        QCOMPARE(back->lsprice, 2.68);
        QCOMPARE(back->brandno, QStringLiteral("B1"));
        // The next item keeps unit, category, brand and points only.
        const GoodsRow next = GoodsData::NextAfterAdd(*back);
        QVERIFY(next.spno.isEmpty() && next.spname.isEmpty() && next.spmodal.isEmpty() && next.hlpcode.isEmpty());
        QCOMPARE(next.lsprice + next.inprice, 0.0);
        // "01B1" is typeno "01" followed by brandno "B1", so both were carried over from the saved
        // row.
        QCOMPARE(next.typeno + next.brandno, QStringLiteral("01B1"));
        QCOMPARE(next.score, 0.5);
        // A help code typed by the user is kept as typed.
        GoodsRow t = goods(QStringLiteral("T"), QStringLiteral("可口可乐"), QStringLiteral("x"));
        // The lower-case "kk1" comes back unchanged, so no help code is generated or upper-cased
        // when one is given.
        t.hlpcode = QStringLiteral("kk1");
        QVERIFY(save(t, EditMode::Add, false).ok());
        QCOMPARE(GoodsData::Load(QStringLiteral("T"))->hlpcode, QStringLiteral("kk1"));
    }

    void databaseFailureSavesNothing()
    {
        TestDb db;
        // The insert into goods fails with the given text. The save reports that text inside
        // 保存错误(...) under the error caption, and the count stays 0.
        TestDb::failWhen(QStringLiteral("full"), QStringLiteral("before insert on goods"), QStringLiteral("磁盘已满"));
        GoodsRow r = goods(QStringLiteral("A"), QStringLiteral("水"));
        const CheckResult res = save(r, EditMode::Add, true);
        QCOMPARE(res.message, QStringLiteral("保存错误(磁盘已满)"));
        QCOMPARE(res.caption(), QStringLiteral("错误"));
        QCOMPARE(goodsCount(), 0);
    }

    // Each row adds one use of goods A. Every kind blocks deletion, even a voided line or a stock
    // row with zero quantity.
    void deleteRules_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("spno");
        QTest::addColumn<QString>("message");
        // An empty code is refused before any lookup.
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << "请选择商品";
        QTest::newRow("on a document line") << "insert into djd(pid,xh,spno) values(1,1,'A')"
                                            << "A"
                                            << "商品正在使用，不能删除";
        QTest::newRow("only on a voided line") << "insert into djd2(pid,xh,spno) values(1,1,'A')"
                                               << "A"
                                               << "商品正在使用，不能删除";
        QTest::newRow("only a zero stock row") << "insert into bala(spno,qcsl) values('A',0)"
                                               << "A"
                                               << "商品正在使用，不能删除";
    }
    void deleteRules()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, spno);
        QFETCH(QString, message);
        TestDb db;
        TestDb::addGoods(QStringLiteral("A"));
        if (!arrange.isEmpty())
            TestDb::exec(arrange);
        // ConfirmDelete answers the question in advance, so the message seen is the refusal
        // itself. A count of 1 shows that A stays.
        const CheckResult r = GoodsData::Delete(spno, {Question::ConfirmDelete});
        QCOMPARE(r.message, message);
        QCOMPARE(goodsCount(), 1);
    }

    void deleteAsksFirst()
    {
        TestDb db;
        TestDb::addGoods(QStringLiteral("A"));
        // Without a confirmation, Delete only returns the question and deletes nothing. The row
        // goes only when Delete is called again with ConfirmDelete.
        const CheckResult q = GoodsData::Delete(QStringLiteral("A"));
        QVERIFY(q.asking());
        QCOMPARE(q.message, QStringLiteral("确定要删除吗？"));
        QCOMPARE(q.caption(), QStringLiteral("询问"));
        QCOMPARE(goodsCount(), 1);
        QVERIFY(GoodsData::Delete(QStringLiteral("A"), {Question::ConfirmDelete}).ok());
        QCOMPARE(goodsCount(), 0);
    }

    void catalogueListsACategoryAndItsSubcategories()
    {
        TestDb db;
        // Category "0_" contains a LIKE wildcard character. Goods G5 names category "09", which
        // has no goodstype row.
        TestDb::exec(
            QStringLiteral("insert into goodstype values('01','饮料'),('0101','碳酸'),('02','食品'),('0_','怪')"));
        TestDb::exec(QStringLiteral("insert into brand values('B1','可口')"));
        TestDb::exec(
            QStringLiteral("insert into goods(spno,spname,typeno,brandno) values('G3','a','0101','B1'),"
                           "('G1','b','01',''),('G2','c','02',null),('G4','d','0_',null),('G5','e','09',null)"));
        // "01" lists itself and its subcategory 0101 (G1, G3, in code order) but not "0_". The
        // prefix match therefore treats the underscore literally.
        QCOMPARE(listCodes(GoodsData::ListByCategory(QStringLiteral("01"))), QStringList({"G1", "G3"}));
        QCOMPARE(listCodes(GoodsData::ListByCategory(QStringLiteral("0_"))), QStringList({"G4"}));
        // An empty category lists every goods row, including G5, whose category has no row.
        QCOMPARE(listCodes(GoodsData::ListByCategory(QString())), QStringList({"G1", "G2", "G3", "G4", "G5"}));
        QSqlQuery q = GoodsData::ListByCategory(QStringLiteral("0101"));
        QVERIFY(q.next());
        // Each listed row also carries the category and brand names looked up from their codes.
        QCOMPARE(q.value(QStringLiteral("typename")).toString(), QStringLiteral("碳酸"));
        QCOMPARE(q.value(QStringLiteral("brandname")).toString(), QStringLiteral("可口"));
        // CanAdd refuses an empty category and accepts a concrete one.
        QCOMPARE(GoodsData::CanAdd(QString()).message, QStringLiteral("请选择具体类别"));
        QVERIFY(GoodsData::CanAdd(QStringLiteral("0101")).ok());
    }

    void codeOfFieldText()
    {
        // The name itself holds a "]", yet the code still comes back as 0101. Empty text gives an
        // empty code.
        QCOMPARE(CodeOfText(CodeNameText(QStringLiteral("0101"), QStringLiteral("碳酸]饮料"))), QStringLiteral("0101"));
        QCOMPARE(CodeOfText(QString()), QString());
    }

    void brandChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << ""
                              << ""
                              << "编码不能为空";
        QTest::newRow("name") << "B2"
                              << ""
                              << "名称不能为空";
        // "b1" clashes with the stored "B1", so brand codes also compare without case.
        QTest::newRow("exists") << "b1"
                                << "x"
                                << "编码已存在";
    }
    void brandChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDb db;
        QVERIFY(BrandData::Save({QStringLiteral("B1"), QStringLiteral("可口")}, EditMode::Add).ok());
        const CheckResult r = BrandData::Save({code, name}, EditMode::Add);
        QCOMPARE(r.message, message);
        // Each refusal is of kind Refuse and leaves only B1. A Modify of B1 afterwards still
        // succeeds and replaces its name.
        QCOMPARE(r.kind, MsgKind::Refuse);
        QCOMPARE(BrandData::Rows().size(), 1);
        QVERIFY(BrandData::Save({QStringLiteral("B1"), QStringLiteral("可口可乐")}, EditMode::Modify).ok());
        QCOMPARE(BrandData::Rows().at(0).brandname, QStringLiteral("可口可乐"));
    }

    void brandInUseIsKept()
    {
        TestDb db;
        TestDb::exec(QStringLiteral("insert into brand values('B1','a'),('B2','b')"));
        TestDb::exec(QStringLiteral("insert into goods(spno,brandno) values('G','B1')"));
        // B1 is used by goods G, so it is refused even with the deletion already confirmed.
        QCOMPARE(BrandData::Delete(QStringLiteral("B1"), {Question::ConfirmDelete}).message,
                 QStringLiteral("正在使用，不允许删除！"));
        // The unused B2 without a confirmation gets the question first. With ConfirmDelete it
        // goes, leaving only B1.
        QCOMPARE(BrandData::Delete(QStringLiteral("B2")).message, QStringLiteral("确认要删除吗？"));
        QVERIFY(BrandData::Delete(QStringLiteral("B2"), {Question::ConfirmDelete}).ok());
        QCOMPARE(BrandData::Rows().size(), 1);
    }
};

// Runs the test object under a core application with no widgets, since every check here works on
// data only.
QTEST_GUILESS_MAIN(TestGoodsData)
#include "tst_GoodsData.moc"
