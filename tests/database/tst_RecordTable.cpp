#include "RecordTable.h"
#include "Sql.h"
#include "TestDb.h"

#include <QPersistentModelIndex>
#include <QtTest>

class TestRecordTable : public QObject {
    Q_OBJECT
private slots:
    void fieldsTakenFromQueryAreTypedByValue();
    void declaredFieldsMatchByNameAndMissingOnesStayEmpty();
    void calculatedFieldsFollowStoredValues();
    void editingPassesTheHook();
    void sortOrdersNumbersAsNumbersAndKeepsCurrentRow();
    void rowsAppendRemoveAndClose();
    void pagedListReadsRowsWhenAskedAndSumsEveryRow();
    void pagedListSortsInTheStatementAndKeepsChangesMadeThroughIt();
    void seekingFromHeldPagesGivesTheRowsSkippingGives_data();
    void seekingFromHeldPagesGivesTheRowsSkippingGives();
};

void TestRecordTable::fieldsTakenFromQueryAreTypedByValue()
{
    TestDb db;
    // The first value of sl is empty: its type comes from the second row.
    SqlQuery q("select '001' as spno, null as sl, 2 as n, null as mm union all select '002', 2.5, 3, null");
    q.exec();
    RecordTable t;
    t.load(q);
    QVERIFY(t.isOpen());
    QCOMPARE(t.rows(), 2);
    QCOMPARE(t.fieldCount(), 4);
    QCOMPARE(t.field(0).type, FieldType::Text);
    QCOMPARE(t.field(1).type, FieldType::Float);
    QCOMPARE(t.field(2).type, FieldType::Integer);
    QCOMPARE(t.text(0, "spno"), QString("001")); // codes keep their leading zeros
    QVERIFY(t.value(0, "sl").isNull());
    QCOMPARE(t.number(0, "sl"), 0.0);
    QCOMPARE(t.number(1, "SL"), 2.5); // names ignore letter case
    QCOMPARE(t.sum(t.fieldIndex("sl")), 2.5);
    QVERIFY(t.value(1, "mm").isNull());

    // Loaded again from another query: its columns, and the calculated field stays.
    t.addCalcField("_twice", FieldType::Float, [](const RecordTable &tb, int r) { return tb.number(r, "je") * 2; });
    SqlQuery other("select 'x' as djno, 4.5 as je");
    other.exec();
    t.load(other);
    QCOMPARE(t.fieldCount(), 3);
    QCOMPARE(t.fieldIndex("spno"), -1);
    QCOMPARE(t.text(0, "djno"), QString("x"));
    QCOMPARE(t.number(0, "_twice"), 9.0);
}

void TestRecordTable::declaredFieldsMatchByNameAndMissingOnesStayEmpty()
{
    TestDb db;
    TestDb::addGoods("001", "苹果", 1, 2.5);
    RecordTable t;
    t.setFields({{"spno", FieldType::Text}, {"lsprice", FieldType::Float}, {"_kc", FieldType::Float}});
    SqlQuery q("select lsprice, spname, spno from goods where spno = :spno");
    q.bind(":spno", "001").exec();
    t.load(q);
    QCOMPARE(t.fieldCount(), 3); // spname is not taken on
    QCOMPARE(t.text(0, "spno"), QString("001"));
    QCOMPARE(t.value(0, "lsprice").typeId(), int(QMetaType::Double));
    QCOMPARE(t.number(0, "lsprice"), 2.5);
    QVERIFY(t.value(0, "_kc").isNull());
    // A stored text for a number field is read as the number; empty text as empty.
    t.setValue(0, "_kc", "7.5");
    QCOMPARE(t.value(0, "_kc").toDouble(), 7.5);
    t.setValue(0, "_kc", " ");
    QVERIFY(t.value(0, "_kc").isNull());
    // A name the table does not have (spname was not taken on) raises, on reading and on storing.
    QVERIFY_THROWS_EXCEPTION(DbError, t.value(0, "spname"));
    QVERIFY_THROWS_EXCEPTION(DbError, t.text(0, "spname"));
    QVERIFY_THROWS_EXCEPTION(DbError, t.number(0, "lsprce"));
    QVERIFY_THROWS_EXCEPTION(DbError, t.setValue(0, "spname", "x"));
    QCOMPARE(t.text(0, "LSPRICE"), QString("2.5")); // names compare without letter case
}

void TestRecordTable::calculatedFieldsFollowStoredValues()
{
    RecordTable t;
    t.setFields({{"sl", FieldType::Float}, {"price", FieldType::Float}});
    const int je = t.addCalcField("_je", FieldType::Float, [](const RecordTable &tb, int r) {
        return QVariant(tb.number(r, "sl") * tb.number(r, "price"));
    });
    QSignalSpy changed(&t, &QAbstractItemModel::dataChanged);
    const int r0 = t.appendRow();
    t.setValue(r0, "sl", 2);
    t.setValue(r0, "price", 1.25);
    const int r1 = t.appendRow();
    t.setValue(r1, "sl", 3); // no price: counts as 0
    QCOMPARE(t.value(r0, je).toDouble(), 2.5);
    QCOMPARE(t.value(r1, je).toDouble(), 0.0);
    QCOMPARE(t.sum(je), 2.5);
    // A change announces the whole row, so views redraw the calculated columns too.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(1).toModelIndex().column(), je);
    QVERIFY(t.isCalculated(je));
    t.setValue(r0, je, 99); // calculated fields are not stored
    QCOMPARE(t.value(r0, je).toDouble(), 2.5);
}

void TestRecordTable::editingPassesTheHook()
{
    RecordTable t;
    t.setFields({{"spno", FieldType::Text}, {"sl", FieldType::Float}});
    t.addCalcField("_x", FieldType::Float, [](const RecordTable &, int) { return QVariant(1.0); });
    t.appendRow();
    t.setEditable(1, true);
    t.setEditable(2, true);
    t.setEditHook([](int, int field, QVariant &v) {
        if (field == 1 && v.toDouble() < 0)
            return false;
        if (field == 1)
            v = v.toDouble() * 10; // a hook may change what is stored
        return true;
    });
    QVERIFY(!(t.flags(t.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!t.setData(t.index(0, 0), "x"));
    QVERIFY(!(t.flags(t.index(0, 2)) & Qt::ItemIsEditable)); // calculated
    QVERIFY(!t.setData(t.index(0, 1), -1));
    QVERIFY(t.value(0, 1).isNull());
    QVERIFY(t.setData(t.index(0, 1), 2));
    QCOMPARE(t.value(0, 1).toDouble(), 20.0);
}

void TestRecordTable::sortOrdersNumbersAsNumbersAndKeepsCurrentRow()
{
    RecordTable t;
    t.setFields({{"spno", FieldType::Text}, {"sl", FieldType::Float}});
    const QList<QPair<QString, QVariant>> rows = {{"b", 10.0}, {"A", 9.0}, {"c", QVariant()}, {"a2", 9.0}};
    for (const auto &r : rows) {
        const int i = t.appendRow();
        t.setValue(i, 0, r.first);
        t.setValue(i, 1, r.second);
    }
    QPersistentModelIndex current(t.index(0, 0)); // "b"
    auto column = [&](int f) {
        QStringList out;
        for (int r = 0; r < t.rows(); ++r)
            out << t.value(r, f).toString();
        return out;
    };
    t.sort(1, Qt::AscendingOrder); // empty first, equal values keep their order, 9 before 10
    QCOMPARE(column(0), QStringList({"c", "A", "a2", "b"}));
    QCOMPARE(current.row(), 3);
    t.sort(1, Qt::DescendingOrder);
    QCOMPARE(column(0), QStringList({"b", "A", "a2", "c"}));
    t.sort(0, Qt::AscendingOrder); // text ignores letter case
    QCOMPARE(column(0), QStringList({"A", "a2", "b", "c"}));
    QCOMPARE(t.value(current.row(), 0).toString(), QString("b"));
}

void TestRecordTable::rowsAppendRemoveAndClose()
{
    RecordTable t;
    QVERIFY(!t.isOpen());
    t.setFields({{"xh", FieldType::Integer}});
    for (int i = 1; i <= 3; ++i)
        t.setValue(t.appendRow(), 0, i);
    QVERIFY(t.isOpen());
    t.removeRow(1);
    QCOMPARE(t.rows(), 2);
    QCOMPARE(t.value(1, 0).toInt(), 3); // no renumbering
    t.removeRow(5);                     // out of range: nothing
    QCOMPARE(t.rows(), 2);
    // A field added later is empty on the rows already there.
    const int f = t.addField("mm");
    QVERIFY(t.value(0, f).isNull());
    QCOMPARE(t.value(1, 0).toInt(), 3);
    t.close();
    QVERIFY(!t.isOpen());
    QCOMPARE(t.rows(), 0);
    t.clearRows();
    QVERIFY(t.isOpen());
}

namespace {
// Goods G0000, G0001, ... with inprice i and lsprice i % 7, in one transaction.
void addManyGoods(int n)
{
    Transaction t;
    for (int i = 0; i < n; ++i)
        TestDb::addGoods(QString("G%1").arg(i, 4, 10, QChar('0')), QString("名%1").arg(i), i, i % 7);
    t.commit();
}

const PagedSource goodsList{"select spno, spname, inprice, lsprice from goods", {}, {"spno"}};
} // namespace

void TestRecordTable::pagedListReadsRowsWhenAskedAndSumsEveryRow()
{
    TestDb db;
    const int n = 2 * RecordTable::PageRows + 44;
    addManyGoods(n);
    RecordTable t;
    t.setFields({{"spno", FieldType::Text},
                 {"spname", FieldType::Text},
                 {"inprice", FieldType::Float},
                 {"lsprice", FieldType::Float}});
    t.loadPaged(goodsList);
    QVERIFY(t.isPaged());
    QVERIFY(t.isOpen());
    QCOMPARE(t.rows(), n);
    QCOMPARE(t.sum(t.fieldIndex("inprice")), double(n) * (n - 1) / 2); // every row, not the rows read
    QCOMPARE(t.text(0, "spname"), QString("名0"));

    // A row further down is read when it is asked for: changed after the list opened, it
    // shows the change; a row of a page already read keeps what it showed.
    TestDb::exec("update goods set spname='后改' where spno in ('G0001', 'G0500')");
    QCOMPARE(t.text(1, "spname"), QString("名1"));
    QCOMPARE(t.text(500, "spname"), QString("后改"));
    QCOMPARE(t.text(n - 1, "spno"), QString("G%1").arg(n - 1, 4, 10, QChar('0')));
    QVERIFY(t.value(n, "spno").isNull());

    // Read through to the end and back: every row in its place.
    for (int r = 0; r < n; ++r)
        QCOMPARE(t.number(r, "inprice"), double(r));
    QCOMPARE(t.text(3, "spno"), QString("G0003"));
    QVERIFY(t.lastFetchError().isEmpty());

    // A filtered list with a bound value; an empty one has no rows and zero sums.
    t.loadPaged({"select spno, spname, inprice, lsprice from goods where lsprice = :p", {{":p", 3}}, {"spno"}});
    QCOMPARE(t.rows(), (n + 3) / 7);
    QCOMPARE(t.text(1, "spno"), QString("G0010"));
    QCOMPARE(t.sum(t.fieldIndex("lsprice")), 3.0 * ((n + 3) / 7));
    t.loadPaged({"select spno, spname, inprice, lsprice from goods where spno = :p", {{":p", "none"}}, {"spno"}});
    QCOMPARE(t.rows(), 0);
    QCOMPARE(t.sum(t.fieldIndex("inprice")), 0.0);

    // A list held in memory again: no longer paged.
    SqlQuery q("select spno from goods where spno='G0002'");
    q.exec();
    t.load(q);
    QVERIFY(!t.isPaged());
    QCOMPARE(t.rows(), 1);
}

void TestRecordTable::pagedListSortsInTheStatementAndKeepsChangesMadeThroughIt()
{
    TestDb db;
    const int n = RecordTable::PageRows + 100;
    addManyGoods(n);
    RecordTable t;
    t.setFields({{"spno", FieldType::Text}, {"inprice", FieldType::Float}, {"lsprice", FieldType::Float}});
    t.loadPaged(goodsList);
    const int inprice = t.fieldIndex("inprice");
    const double total = t.sum(inprice);

    // Sorted by the highest retail price first; equal prices in code order.
    t.sort(t.fieldIndex("lsprice"), Qt::DescendingOrder);
    QCOMPARE(t.rows(), n);
    QCOMPARE(t.text(0, "spno"), QString("G0006"));
    QCOMPARE(t.text(1, "spno"), QString("G0013"));
    QCOMPARE(t.number(n - 1, "lsprice"), 0.0);
    t.sort(inprice, Qt::AscendingOrder);
    QCOMPARE(t.text(n - 1, "spno"), QString("G%1").arg(n - 1, 4, 10, QChar('0')));

    // Removed, appended and changed rows: the rows after a removed one move up, and the sums follow.
    t.removeRow(1);
    QCOMPARE(t.rows(), n - 1);
    QCOMPARE(t.text(1, "spno"), QString("G0002"));
    QCOMPARE(t.text(300, "spno"), QString("G0301"));
    QCOMPARE(t.sum(inprice), total - 1);
    t.setValue(0, inprice, 40.0);
    QCOMPARE(t.sum(inprice), total - 1 + 40);
    const int added = t.appendRow();
    QCOMPARE(added, n - 1);
    t.setValue(added, "spno", "NEW");
    t.setValue(added, inprice, 5.0);
    QCOMPARE(t.text(added, "spno"), QString("NEW"));
    QCOMPARE(t.rows(), n);
    QCOMPARE(t.sum(inprice), total + 44);
    t.removeRow(added);
    QCOMPARE(t.sum(inprice), total + 39);
    QCOMPARE(t.rows(), n - 1);

    // Read again: the rows as stored, in the order chosen.
    t.reloadPaged();
    QCOMPARE(t.rows(), n);
    QCOMPARE(t.text(1, "spno"), QString("G0001"));
    QCOMPARE(t.sum(inprice), total);
}

void TestRecordTable::seekingFromHeldPagesGivesTheRowsSkippingGives_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("one key") << QStringList{"spno"};
    QTest::newRow("one key, descending") << QStringList{"spno desc"};
    QTest::newRow("two keys with ties in the first") << QStringList{"lsprice", "spno"};
    QTest::newRow("two keys, descending") << QStringList{"lsprice desc", "spno desc"};
}

// A list read on from the first or last key of the pages it holds shows, at every position
// reached in any order (the end first, back up from it, a jump to the middle, on down), the
// row that skipping to that position shows.
void TestRecordTable::seekingFromHeldPagesGivesTheRowsSkippingGives()
{
    QFETCH(QStringList, keys);
    TestDb db;
    const int n = 4 * RecordTable::PageRows + 57;
    addManyGoods(n);
    const QString select = "select spno, inprice, lsprice from goods where inprice >= :low";
    const QList<RecordField> fields{
        {"spno", FieldType::Text}, {"inprice", FieldType::Float}, {"lsprice", FieldType::Float}};
    RecordTable seeking, skipping;
    seeking.setFields(fields);
    skipping.setFields(fields);
    seeking.loadPaged({select, {{":low", 2}}, keys, true});
    skipping.loadPaged({select, {{":low", 2}}, keys, false});
    QCOMPARE(seeking.rows(), n - 2);
    QCOMPARE(skipping.rows(), n - 2);
    const int last = n - 3, page = RecordTable::PageRows;
    for (int r : {last, last - page, last - 2 * page - 5, 0, page, 2 * page + 3, 2 * page - 1, page * 3 / 2})
        QCOMPARE(seeking.text(r, "spno"), skipping.text(r, "spno"));
    for (int r = 0; r <= last; ++r)
        QCOMPARE(seeking.text(r, "spno"), skipping.text(r, "spno"));
    // Sorted by a column the list is not keyed on, it is read by skipping, in the same order.
    seeking.sort(seeking.fieldIndex("lsprice"), Qt::DescendingOrder);
    skipping.sort(skipping.fieldIndex("lsprice"), Qt::DescendingOrder);
    for (int r : {last, last - page, 0, page, page + 1})
        QCOMPARE(seeking.text(r, "spno"), skipping.text(r, "spno"));
    QVERIFY(seeking.lastFetchError().isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordTable)
#include "tst_RecordTable.moc"
