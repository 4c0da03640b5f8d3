// Random sequences of what clerks do with receipts and stocktakes (save, change lines, delete
// lines, cancel, void, reverse, a refused save): after every step the stock columns must be
// what a rebuild from the documents gives, and the counters must follow the numbers issued.

#include "CbFun.h"
#include "DBFun.h"
#include "DocumentEditor.h"
#include "EditorPrompts.h"
#include "Session.h"
#include "TestDb.h"

#include <QRandomGenerator>
#include <QTest>

// Formats each stock row as "spno|grsl|pdsl", with nulls read as 0 and four decimals, ordered by
// goods code, so two snapshots compare as plain lists; G1 with grsl 3 and no pdsl gives
// "G1|3.0000|0.0000".
static QStringList balaRows()
{
    QStringList rows;
    SqlQuery q(QStringLiteral("select spno, coalesce(grsl,0), coalesce(pdsl,0) from bala order by spno"));
    q.exec();
    while (q.next())
        rows << q.toString(0) + QLatin1Char('|') + QString::number(q.toDouble(1), 'f', 4) + QLatin1Char('|') +
                    QString::number(q.toDouble(2), 'f', 4);
    return rows;
}

// Reads ids only from djm in ascending order, so the later steps choose only among the documents
// of the type that are still there.
static QList<qint64> livePids(const QString &djtype)
{
    QList<qint64> pids;
    SqlQuery q(QStringLiteral("select pid from djm where djtype=:t order by pid"));
    q.bind(QStringLiteral(":t"), djtype).exec();
    while (q.next())
        pids << q.value(0).toLongLong();
    return pids;
}

class TestEditorSequences : public QObject {
    Q_OBJECT
private slots:
    void stockFollowsDocuments_data();
    void stockFollowsDocuments();
};

void TestEditorSequences::stockFollowsDocuments_data()
{
    // Each seed drives its own full sequence, and a seed always replays the same steps, so a
    // failure can be repeated.
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 7u, 42u, 2024u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestEditorSequences::stockFollowsDocuments()
{
    QFETCH(quint32, seed);
    TestDb testDb;
    const QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    for (const QString &g : goods)
        TestDb::addGoods(g, g, 2);
    TestDb::exec(QStringLiteral("insert into seller(sellerno, sellername) values('V01', '华强五金')"));
    TestDb::exec(QStringLiteral("update params set pvalue='1' where pcode='KC'"));
    const QString me = QStringLiteral("张三"), other = QStringLiteral("李四");

    QRandomGenerator rnd(seed);
    // A choice among n (0 when there is nothing to choose: the editor must cope with a row that is not there).
    auto pick = [&rnd](int n) { return n > 0 ? static_cast<int>(rnd.bounded(n)) : 0; };
    // Each step builds a fresh editor and prompt set, so no state from the previous step carries
    // over except what reached the database.
    for (int step = 0; step < 120; ++step) {
        const QString djtype = pick(2) ? DocTypes::Purchase : DocTypes::Stocktake;
        // Roughly one step in five runs under the other operator's name, so these steps act on
        // documents that session did not make.
        const Session who{QString(), pick(5) == 0 ? other : me};
        DocumentEditor ed(djtype, who);
        EditorPrompts prompts;
        // The one queued answer is Yes five times in six, so confirmations sometimes stop a
        // delete, void or reversal.
        prompts.answers = {pick(6) != 0}; // now and then a question is answered No
        prompts.attach(ed);
        const QList<qint64> pids = livePids(djtype);
        // With no stored document of the type only a new one can be made; otherwise ops 0 to 4 are
        // new, changed and saved, changed and cancelled, void and reverse, one chance in five
        // each.
        const int op = pids.isEmpty() ? 0 : pick(5);
        QString did;
        auto addRandomLine = [&] {
            const int row = ed.addLine();
            // A negative row means no line was added, so the goods and quantity are not set.
            if (row < 0)
                return;
            ed.setLineGoods(row, goods.at(pick(3)));
            // Stocktake quantities run from -4 to 7, so counted losses occur; receipt quantities
            // run from 0 to 11.
            ed.setLineQuantity(row, pick(12) - (djtype == DocTypes::Stocktake ? 4 : 0));
        };
        if (op == 0) {
            did = QStringLiteral("new");
            ed.append();
            if (djtype == DocTypes::Purchase)
                ed.setSeller(QStringLiteral("V01"));
            for (int n = 1 + pick(3); n > 0; --n)
                addRandomLine();
            ed.save();
        } else {
            ed.loadDocument(pids.at(pick(static_cast<int>(pids.size()))));
            if (op == 1 || op == 2) {
                did = QStringLiteral("change");
                ed.modify();
                for (int n = 1 + pick(3); n > 0; --n) {
                    // The row count is read before each edit; at zero rows pick gives 0, so the
                    // editor is asked about a line that does not exist.
                    const int rows = static_cast<int>(ed.lines().size());
                    switch (pick(4)) {
                    case 0:
                        addRandomLine();
                        break;
                    case 1:
                        ed.deleteLine(pick(rows));
                        break;
                    case 2:
                        ed.setLineGoods(pick(rows), goods.at(pick(3)));
                        break;
                    default:
                        ed.setLineQuantity(pick(rows), pick(10));
                        break;
                    }
                }
                if (op == 2) {
                    did += QStringLiteral(" cancelled");
                    ed.cancel();
                } else {
                    ed.save();
                }
            } else if (op == 3) {
                did = QStringLiteral("void");
                ed.voidDocument();
            } else {
                did = QStringLiteral("reverse");
                ed.reverseDocument();
            }
        }
        // Names the step, the action and the type, so a failed check says which operation broke
        // it.
        const QString where = QStringLiteral("step %1 (%2 %3)").arg(step).arg(did, djtype);

        // The stock is snapshotted before the rebuild; if the rebuild changes any row, the posting
        // done by the editor did not match the stored documents.
        const QStringList posted = balaRows();
        CbFun::ReorganiseStock();
        QVERIFY2(balaRows() == posted, qPrintable(where));
        // No line may outlive its header, and no header may be left without lines.
        QCOMPARE(
            TestDb::value(QStringLiteral("select count(*) from djd where pid not in (select pid from djm)")).toInt(),
            0);
        QCOMPARE(
            TestDb::value(QStringLiteral("select count(*) from djm where pid not in (select pid from djd)")).toInt(),
            0);
        // The counter of the type stands at the highest number issued (live or voided).
        const QVariantMap t{{QStringLiteral(":t"), djtype}};
        // Takes the largest number among live and voided documents; when there are none, max gives
        // null, which reads as 0 and matches coalesce(maxno,0).
        const qint64 highest =
            TestDb::value(QStringLiteral("select max(n) from (select cast(djno as integer) n from djm where djtype=:t"
                                         " union all select cast(djno as integer) from djm2 where djtype=:t) numbers"),
                          t)
                .toLongLong();
        QVERIFY2(
            TestDb::value(QStringLiteral("select coalesce(maxno,0) from djparams where djtype=:t"), t).toLongLong() ==
                highest,
            qPrintable(where));
    }
}

QTEST_GUILESS_MAIN(TestEditorSequences)
#include "tst_EditorSequences.moc"
