// The stocktake editor: the stock check of "KC" on saving, no vendor, void and reversal.

#include "DocumentEditor.h"
#include "EditorPrompts.h"
#include "Session.h"
#include "TestDb.h"

#include <QTest>

// Reads the stocktake quantity of the given goods from bala, reading null as 0.
static double pdsl(const QString &spno = QStringLiteral("G1"))
{
    return TestDb::value(QStringLiteral("select coalesce(pdsl,0) from bala where spno=:s"),
                         {{QStringLiteral(":s"), spno}})
        .toDouble();
}

// Rewrites the KC parameter row, which decides how a save checks stock, as the cases in
// stockCheck_data show.
static void setKc(const QString &value)
{
    TestDb::exec(QStringLiteral("update params set pvalue=:v where pcode='KC'"), {{QStringLiteral(":v"), value}});
}

// The operator at work in each test (set by the shop to 张三).
static Session who;

// A shop holding `stock` units of G1 (opening quantity); the operator 张三 is logged in.
struct Shop {
    // Declared first so the database exists before the constructor body runs.
    TestDb testDb;
    // Only G1 gets a bala row, with its opening quantity qcsl set to stock; G2 has none.
    explicit Shop(double stock = 0)
    {
        // The session is shared by every test, so each shop sets its operator again.
        who.operName = QStringLiteral("张三");
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 2.5);
        TestDb::addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 1);
        TestDb::exec(QStringLiteral("insert into bala(spno, qcsl) values('G1', :q)"), {{QStringLiteral(":q"), stock}});
    }
};

// Adds one line per quantity, all for the same goods, so several quantities test how lines of one
// goods add up.
static void addLines(DocumentEditor &ed, const QList<double> &quantities, const QString &spno = QStringLiteral("G1"))
{
    for (double sl : quantities) {
        const int row = ed.addLine();
        ed.setLineGoods(row, spno);
        ed.setLineQuantity(row, sl);
    }
}

class TestStocktake : public QObject {
    Q_OBJECT
private slots:
    void stockCheck_data();
    void stockCheck();
    void changedLineCountsItsChange_data();
    void changedLineCountsItsChange();
    void voidAndReverse();
};

void TestStocktake::stockCheck_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<double>("posted"); // pdsl afterwards; 0 when refused

    const QString shortG1 = QStringLiteral("商品G1库存不足");
    const QString refused = QStringLiteral("单据保存失败(商品G1库存不足)");
    // Under KC empty, 0 or 3 nothing is checked. Under 1 the shortage is reported and the save
    // goes ahead. Under 2 the shortage and then the refusal are reported, and nothing is stored.
    QTest::newRow("KC empty: no check") << "" << 2.0 << QList<double>{5} << QStringList() << 5.0;
    QTest::newRow("KC 0: no check") << "0" << 2.0 << QList<double>{5} << QStringList() << 5.0;
    QTest::newRow("KC 1: warns and saves") << "1" << 2.0 << QList<double>{5} << QStringList{shortG1} << 5.0;
    QTest::newRow("KC 2: refuses") << "2" << 2.0 << QList<double>{5} << QStringList{shortG1, refused} << 0.0;
    QTest::newRow("KC 2: lines of one goods add up")
        << "2" << 2.0 << QList<double>{1, 2} << QStringList{shortG1, refused} << 0.0;
    QTest::newRow("KC 2: within stock") << "2" << 2.0 << QList<double>{1, 1} << QStringList() << 2.0;
    // The pair 2.5 (passes against 2) and 3.5 (fails against 3) shows that halves round to even
    // for the check, while pdsl still posts 2.5.
    QTest::newRow("KC 2: 2.5 counts as 2") << "2" << 2.0 << QList<double>{2.5} << QStringList() << 2.5;
    QTest::newRow("KC 2: 3.5 counts as 4") << "2" << 3.0 << QList<double>{3.5} << QStringList{shortG1, refused} << 0.0;
    // A negative count against zero stock passes the check.
    QTest::newRow("KC 2: a counted loss") << "2" << 0.0 << QList<double>{-3} << QStringList() << -3.0;
    QTest::newRow("KC 3: no check") << "3" << 2.0 << QList<double>{5} << QStringList() << 5.0;
    // A KC that is not a number refuses the save with one message naming the value.
    QTest::newRow("KC not a number") << "x" << 2.0 << QList<double>{1}
                                     << QStringList{"单据保存失败('x' 不是有效的数值)"} << 0.0;
}

void TestStocktake::stockCheck()
{
    QFETCH(QString, kc);
    QFETCH(double, stock);
    QFETCH(QList<double>, quantities);
    QFETCH(QStringList, messages);
    QFETCH(double, posted);

    // The shop is built before KC is set, so setKc updates the row this shop's database holds.
    Shop shop(stock);
    setKc(kc);
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Stocktake, who);
    p.attach(ed);
    ed.append();
    QCOMPARE(ed.header().djtype, QStringLiteral("302"));
    addLines(ed, quantities);
    // The snapshot is taken after the lines exist in the editor but before saving, so a refused
    // save must leave the tables exactly as they were.
    const QString before = DumpDocumentTables();

    const bool saved = ed.save() == DocumentEditor::SaveResult::Saved;
    QCOMPARE(p.texts(), messages);
    QCOMPARE(p.shownWhileLocked, 0); // each report waited until the save's transaction had ended
    QCOMPARE(pdsl(), posted);
    if (saved) {
        // sellerno reads as '-' here, which shows the stocktake was stored without a vendor.
        QCOMPARE(TestDb::value(QStringLiteral("select djtype||'|'||coalesce(sellerno,'-') from djm")).toString(),
                 QStringLiteral("302|-"));
        // The first saved stocktake takes number 1 of type 302.
        QCOMPARE(TestDb::value(QStringLiteral("select maxno from djparams where djtype='302'")).toInt(), 1);
    } else {
        QCOMPARE(DumpDocumentTables(), before);
        // A refused save keeps the editor adding, with all its lines still there for correction.
        QCOMPARE(ed.state(), DocumentEditor::Adding);
        QCOMPARE(ed.lines().size(), quantities.size());
    }
}

void TestStocktake::changedLineCountsItsChange_data()
{
    QTest::addColumn<double>("newQuantity");
    QTest::addColumn<bool>("saves");
    // Stock is 5, all of it from the stored line of 5.
    QTest::newRow("5 to 6: a change of 1") << 6.0 << true;
    QTest::newRow("5 to 11: a change of 6") << 11.0 << false;
}

void TestStocktake::changedLineCountsItsChange()
{
    QFETCH(double, newQuantity);
    QFETCH(bool, saves);

    // The stock starts at 0 and KC is left as the fixture sets it, so the first save of 5 goes
    // through.
    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Stocktake, who);
    p.attach(ed);
    ed.append();
    addLines(ed, {5});
    QCOMPARE(ed.save(), DocumentEditor::SaveResult::Saved);
    QCOMPARE(pdsl(), 5.0);

    // KC 2 is set only after the first save, so only the change is checked.
    setKc(QStringLiteral("2"));
    ed.modify();
    ed.setLineQuantity(0, newQuantity);
    // Only the difference from the stored line is checked against stock 5: 6 − 5 = 1 passes, while
    // 11 − 5 = 6 is refused.
    QCOMPARE(ed.save() == DocumentEditor::SaveResult::Saved, saves);
    QCOMPARE(pdsl(), saves ? newQuantity : 5.0);
    // A refused change reports messages; a saved one shows none.
    QCOMPARE(p.shown.isEmpty(), saves);
}

void TestStocktake::voidAndReverse()
{
    Shop shop;
    EditorPrompts p;
    DocumentEditor ed(DocTypes::Stocktake, who);
    p.attach(ed);
    ed.append();
    addLines(ed, {4});
    // G2 has no bala row, yet its line of −1 is posted.
    addLines(ed, {-1}, QStringLiteral("G2"));
    QCOMPARE(ed.save(), DocumentEditor::SaveResult::Saved);
    const qint64 first = ed.header().pid;

    // The reversal is a new 302 document with each quantity negated, which brings pdsl of both
    // goods back to 0.
    QVERIFY(ed.reverseDocument());
    QCOMPARE(ed.header().djtype, QStringLiteral("302"));
    QCOMPARE(ed.lines()[0].sl, -4.0);
    QCOMPARE(ed.lines()[1].sl, 1.0);
    QCOMPARE(pdsl(), 0.0);
    QCOMPARE(pdsl(QStringLiteral("G2")), 0.0);

    // The original is loaded again because the editor now shows the reversal.
    ed.loadDocument(first);
    QVERIFY(ed.voidDocument());
    QCOMPARE(pdsl(), -4.0); // only the reversal is left in stock
    // The voided header moves to djm2 under the same pid and type.
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from djm2 where pid=:p and djtype='302'"),
                           {{QStringLiteral(":p"), first}})
                 .toInt(),
             1);
    QCOMPARE(p.texts(), (QStringList{"红冲成功", "作废成功"}));
}

QTEST_GUILESS_MAIN(TestStocktake)
#include "tst_Stocktake.moc"
