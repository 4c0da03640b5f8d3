// The category, brand, member type and opening balance screens and the pickers open from the
// seeded navigation as the kind the registry gives them: pages as tabs, the rest as dialogs.
#include "AppSession.h"
#include "MainFrm.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TestDb.h"

#include <QDialog>
#include <QTest>
#include <memory>

class TestNavigationOpens : public QObject {
    Q_OBJECT
private slots:
    // Only the goods categories and opening balances are pages. Every other class, the pickers
    // included, must be a dialog, and the caption is the tab text or window title to expect.
    void kinds_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("goods categories") << "TfrmGoodsType" << true << "商品类别";
        QTest::newRow("opening balances") << "TfrmQcye" << true << "期初余额";
        QTest::newRow("vendor categories") << "TfrmSellerType" << false << "厂商类别";
        QTest::newRow("brands") << "TfrmBrand" << false << "品牌设置";
        QTest::newRow("member types") << "TfrmMemberType" << false << "会员类型";
        QTest::newRow("goods picker") << "TfrmSelGoods" << false << "选择商品";
        QTest::newRow("vendor picker") << "TfrmSelSeller" << false << "选择厂商";
        QTest::newRow("member picker") << "TfrmSelMember" << false << "选择会员";
        QTest::newRow("goods category picker") << "TfrmSelGoodsType" << false << "请选择商品类别";
        QTest::newRow("vendor category picker") << "TfrmSelSellerType" << false << "请选择厂商类别";
        QTest::newRow("brand picker") << "TfrmSelBrand" << false << "请选择品牌";
        QTest::newRow("member type picker") << "TfrmSelMemberType" << false << "请选择会员类型";
    }
    void kinds()
    {
        QFETCH(QString, className);
        QFETCH(bool, page);
        QFETCH(QString, caption);
        TestDb db;
        QVERIFY(ScreenRegistry::contains(className));
        QCOMPARE(ScreenRegistry::kind(className), page ? ScreenRegistry::Kind::Page : ScreenRegistry::Kind::Dialog);
        // A navigation entry for the class has the matching show type.
        const QVariant showtype = TestDb::value(QStringLiteral("select showtype from menus where classname=:c"),
                                                {{QStringLiteral(":c"), className}});
        // An invalid value, as when no menu row names the class, skips this check, so a class
        // without a navigation entry is held only to the registry's kind.
        if (showtype.isValid())
            QCOMPARE(showtype.toString(), QLatin1String(page ? "IN" : "MD"));
        SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
        TfrmMain w;
        if (page) {
            QWidget *screen = w.OpenInTab(className, caption, 1);
            QVERIFY(screen);
            // The tab holds an instance of exactly the named class, not just some page.
            QCOMPARE(screen->metaObject()->className(), className.toLatin1());
            QVERIFY(w.FindPage(caption));
        } else {
            // Dialogs are made straight from the registry with the main window as parent. screen
            // is declared after w, so it is deleted first, and deleting a QObject takes it out of
            // its parent's children, so w does not delete it a second time.
            std::unique_ptr<QWidget> screen(ScreenRegistry::create(className, &w));
            QVERIFY(qobject_cast<QDialog *>(screen.get()));
            QCOMPARE(screen->windowTitle(), caption);
        }
    }
};

QTEST_MAIN(TestNavigationOpens)
#include "tst_NavigationOpens.moc"
