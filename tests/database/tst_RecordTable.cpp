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

QTEST_GUILESS_MAIN(TestRecordTable)
#include "tst_RecordTable.moc"
