// One stored purchase receipt open in two places: a change made from one place after the other
// changed or voided the document is refused and changes nothing, one after the other and at the
// same moment on two connections.

#include "DBFun.h"
#include "DocumentEditor.h"
#include "EditorPrompts.h"
#include "OtherTill.h"
#include "Session.h"
#include "TestDb.h"

#include <QTest>

static const QString kChanged = QStringLiteral("单据已被其他用户修改，请重新打开");

static double grsl(const QString &spno)
{
    return TestDb::value(QStringLiteral("select grsl from bala where spno=:s"), {{QStringLiteral(":s"), spno}})
        .toDouble();
}

// A shop with two goods and a receipt of 张三: 10 × G1 at 3 and 5 × G2 at 2.
struct Shop {
    TestDb testDb;
    Session who{QString(), QStringLiteral("张三")};
    qint64 pid = 0;
    Shop()
    {
        TestDb::addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 3);
        TestDb::addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 2);
        TestDb::exec(QStringLiteral("insert into seller(sellerno, sellername) values ('V01', '华强五金')"));
        pid = DocumentEditor::SaveNew(who, DocTypes::Purchase, QStringLiteral("V01"),
                                      {{QStringLiteral("G1"), 10, 3}, {QStringLiteral("G2"), 5, 2}});
    }
};

// What the editor does to the document it shows; true when it went through.
static bool act(DocumentEditor &ed, const QString &action)
{
    if (action == QLatin1String("void"))
        return ed.voidDocument();
    if (action == QLatin1String("reverse"))
        return ed.reverseDocument();
    // modify: the second line's quantity, then the first line removed
    if (!ed.modify() || !ed.setLineQuantity(1, 7) || !ed.deleteLine(0))
        return false;
    return ed.save() == DocumentEditor::SaveResult::Saved;
}

class TestTwoEditors : public QObject {
    Q_OBJECT
private slots:
    void changedElsewhereIsRefused_data();
    void changedElsewhereIsRefused();
    void twoConnectionsAtOnce_data();
    void twoConnectionsAtOnce();
};

void TestTwoEditors::changedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("mine");
    for (const char *other : {"modify", "void"})
        for (const char *mine : {"void", "modify", "reverse"})
            QTest::addRow("%s, then %s", other, mine) << QString::fromLatin1(other) << QString::fromLatin1(mine);
}

void TestTwoEditors::changedElsewhereIsRefused()
{
    QFETCH(QString, other);
    QFETCH(QString, mine);
    Shop shop;
    QVERIFY(shop.pid > 0);
    DocumentEditor first(DocTypes::Purchase, shop.who), second(DocTypes::Purchase, shop.who);
    EditorPrompts p1, p2;
    p1.attach(first);
    p2.attach(second);
    first.loadDocument(shop.pid);
    second.loadDocument(shop.pid);
    QVERIFY(act(second, other));

    const QString before = DumpDocumentTables();
    QVERIFY(!act(first, mine));
    QVERIFY2(p1.texts().contains(kChanged), qPrintable(p1.texts().join(QLatin1Char('/'))));
    QCOMPARE(DumpDocumentTables(), before);

    // Opened again, the document shows what the other place left, and changes normally.
    if (other == QLatin1String("modify")) {
        first.loadDocument(shop.pid);
        QCOMPARE(first.lines().size(), 1);
        QVERIFY(first.modify());
        QVERIFY(first.setLineQuantity(0, 9));
        QCOMPARE(first.save(), DocumentEditor::SaveResult::Saved);
        QCOMPARE(grsl(QStringLiteral("G1")), 0.0);
        QCOMPARE(grsl(QStringLiteral("G2")), 9.0);
    }
}

void TestTwoEditors::twoConnectionsAtOnce_data()
{
    QTest::addColumn<QString>("mine");
    QTest::newRow("void") << "void";
    QTest::newRow("modify") << "modify";
    QTest::newRow("reverse") << "reverse";
}

// The other place changes the first line to 4 and has not yet committed when this editor
// starts its own change: this one waits for it, then finds the document changed.
void TestTwoEditors::twoConnectionsAtOnce()
{
    QFETCH(QString, mine);
    Shop shop;
    QVERIFY(shop.pid > 0);
    DocumentEditor ed(DocTypes::Purchase, shop.who);
    EditorPrompts p;
    p.attach(ed);
    ed.loadDocument(shop.pid);

    const QVariantMap byPid{{QStringLiteral(":pid"), shop.pid}};
    OtherTill other(shop.testDb.dbPath(),
                    {{QStringLiteral("update djm set hjje=22 where pid=:pid"), byPid},
                     {QStringLiteral("update djd set sl=4, je=12 where pid=:pid and xh=1"), byPid},
                     {QStringLiteral("update bala set grsl=grsl-6 where spno='G1'")}});
    QCOMPARE(other.ready(), QString());
    const bool done = act(ed, mine);
    QCOMPARE(other.finish(), QString());
    QVERIFY(!done);
    QVERIFY2(p.texts().contains(kChanged), qPrintable(p.texts().join(QLatin1Char('/'))));
    // Exactly the other place's change is stored, and stock agrees with it.
    QCOMPARE(TestDb::rows(QStringLiteral("select hjje from djm")), QStringLiteral("22"));
    QCOMPARE(TestDb::rows(QStringLiteral("select xh, sl from djd order by xh")), QStringLiteral("1:4,2:5"));
    QCOMPARE(TestDb::value(QStringLiteral("select count(*) from djm2")).toInt(), 0);
    QCOMPARE(grsl(QStringLiteral("G1")), 4.0);
    QCOMPARE(grsl(QStringLiteral("G2")), 5.0);
}

QTEST_GUILESS_MAIN(TestTwoEditors)
#include "tst_TwoEditors.moc"
