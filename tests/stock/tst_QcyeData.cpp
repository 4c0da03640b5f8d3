// Opening balances: the refusals before a row is stored, and the freeze once a document exists.
#include "DBFun.h"
#include "QcyeData.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Counts every opening-balance row, whatever goods it belongs to, so a test can see that a refused
// or frozen operation left the table unchanged.
int balaCount()
{
    return TestDb::value(QStringLiteral("select count(*) from bala")).toInt();
}

} // namespace

class TestQcyeData : public QObject {
    Q_OBJECT
private slots:
    // Each row gives whether a document exists, the stored code being changed (empty for a new
    // row), the code typed, and the message and kind Store must return. The rows follow the order
    // of Store's checks: the frozen state wins even over a blank code, then a missing code, an
    // unknown code and a duplicate. The lower-case "a" is reported as already stored rather than
    // as unknown, so both lookups match it to "A".
    void storeRefusalsInOrder_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("spno");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // The kind is carried as an int because the data column is declared int, and the test
        // casts the result the same way.
        const int info = int(MsgKind::Info), refuse = int(MsgKind::Refuse);
        QTest::newRow("frozen before anything") << true << ""
                                                << ""
                                                << "系统已开始业务，不允许操作" << info;
        QTest::newRow("frozen for a change") << true << "A"
                                             << "A"
                                             << "系统已开始业务，不允许操作" << info;
        QTest::newRow("no goods code") << false << ""
                                       << " "
                                       << "请选择商品" << refuse;
        QTest::newRow("unknown goods") << false << ""
                                       << "ZZ"
                                       << "商品不存在" << refuse;
        QTest::newRow("second row") << false << ""
                                    << "a"
                                    << "商品已存在" << info;
        QTest::newRow("code changed to a taken one") << false << "A"
                                                     << "B"
                                                     << "商品已存在" << info;
    }
    // The two seeded rows make the quantity total 1 + 3 = 4. Whatever the refusal, a total still
    // at 4.0 proves the attempted 7 was neither added nor written over an existing row.
    void storeRefusalsInOrder()
    {
        QFETCH(bool, document);
        QFETCH(QString, original);
        QFETCH(QString, spno);
        QFETCH(QString, message);
        QFETCH(int, kind);
        TestDb db;
        TestDb::addGoods(QStringLiteral("A"));
        TestDb::addGoods(QStringLiteral("B"));
        QVERIFY(QcyeData::Store(QString(), {QStringLiteral("A"), 1, 2}).ok());
        QVERIFY(QcyeData::Store(QString(), {QStringLiteral("B"), 3, 4}).ok());
        // The document is added only after the seeds, because Store refuses every row once one
        // exists.
        if (document)
            TestDb::addDocument(1, QStringLiteral("101"), {{QStringLiteral("A"), 1, 1}});
        const CheckResult r = QcyeData::Store(original, {spno, 7, 7});
        QCOMPARE(r.message, message);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(TestDb::value(QStringLiteral("select sum(qcsl) from bala")).toDouble(), 4.0);
    }

    // A quantity of 12.345 is kept as typed, while the amount 50.005 is stored as the money value
    // 50.01. Moving A's row to B leaves A with no stock and still only one row in the table.
    void storedRowsMakeTheStock()
    {
        TestDb db;
        TestDb::addGoods(QStringLiteral("A"), QStringLiteral("水"));
        TestDb::addGoods(QStringLiteral("B"));
        QVERIFY(QcyeData::Store(QString(), {QStringLiteral("A"), 10, 50}).ok());
        QCOMPARE(DBFun::GetStock(QStringLiteral("A")), 10.0);
        // Changing only the quantity of a stored row, then moving it to another goods.
        // A weighed quantity keeps the decimals its cell takes; the amount is money.
        QVERIFY(QcyeData::Store(QStringLiteral("A"), {QStringLiteral("A"), 12.345, 50.005}).ok());
        QCOMPARE(DBFun::GetStock(QStringLiteral("A")), 12.345);
        QCOMPARE(TestDb::value(QStringLiteral("select qcje from bala where spno='A'")).toDouble(), 50.01);
        QVERIFY(QcyeData::Store(QStringLiteral("A"), {QStringLiteral("B"), 12, 50}).ok());
        QCOMPARE(DBFun::GetStock(QStringLiteral("A")), 0.0);
        QCOMPARE(balaCount(), 1);
        QSqlQuery q = QcyeData::List();
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("spno")).toString(), QStringLiteral("B"));
        QCOMPARE(q.value(QStringLiteral("qcje")).toDouble(), 50.0);
    }

    // Delete is refused even with the confirmation already supplied. After the void, the first
    // Delete call returns a question, and only the call that carries ConfirmDelete removes the
    // row.
    void frozenWhileALiveDocumentExists()
    {
        TestDb db;
        TestDb::addGoods(QStringLiteral("A"));
        QVERIFY(QcyeData::Store(QString(), {QStringLiteral("A"), 10, 50}).ok());
        TestDb::addDocument(1, QStringLiteral("101"), {{QStringLiteral("A"), 1, 1}});
        QVERIFY(QcyeData::Frozen());
        QCOMPARE(QcyeData::Delete(QStringLiteral("A"), {Question::ConfirmDelete}).message,
                 QStringLiteral("系统已开始业务，不允许操作"));
        QCOMPARE(balaCount(), 1);
        // Voided documents do not count: once the last live one is voided, the balances open again.
        QVERIFY(DBFun::VoidDocument(1));
        QVERIFY(!QcyeData::Frozen());
        QVERIFY(QcyeData::Delete(QStringLiteral("A")).asking());
        QVERIFY(QcyeData::Delete(QStringLiteral("A"), {Question::ConfirmDelete}).ok());
        QCOMPARE(balaCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQcyeData)
#include "tst_QcyeData.moc"
