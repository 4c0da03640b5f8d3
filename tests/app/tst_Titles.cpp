// The captions of the windows are the screens' own: the program gives itself no display name
// (the desktop would add " — Tesmira进销存管理系统" to every caption, cutting a message box's
// short one), and it runs in Chinese. Runs under the program's own application object.
#include "AppSession.h"
#include "DjCgQry.h"
#include "JxcApplication.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "TestDb.h"

#include <QMessageBox>
#include <QTest>
#include <QWindow>

class TestTitles : public QObject {
    Q_OBJECT
private slots:
    void noDisplayNameIsAdded();
    void captionsAreTheScreensOwn();
};

void TestTitles::noDisplayNameIsAdded()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tesmira进销存管理系统"));
    // Without a display name of its own the program's display name follows its name; one set
    // by the program would stay and be added to each window's caption by the desktop.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("other"));
    const QString display = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    QCOMPARE(display, QStringLiteral("other"));
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
}

void TestTitles::captionsAreTheScreensOwn()
{
    TestDb db;
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    TfrmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString main = QStringLiteral("Tesmira进销存管理系统【V9.1.2】（Build 20141012）");
    QCOMPARE(w.windowTitle(), main);
    QCOMPARE(w.windowHandle()->title(), main);

    struct Case {
        QString caption;
        std::function<void()> show;
    };
    const QList<Case> boxes{{QStringLiteral("提示"), [&w] { Msg::Info(QStringLiteral("已保存"), &w); }},
                            {QStringLiteral("错误"), [&w] { Msg::Error(QStringLiteral("出错"), &w); }},
                            {QStringLiteral("询问"), [&w] { Msg::Ask(QStringLiteral("是否保存？"), &w); }}};
    for (const Case &c : boxes) {
        QStringList seen;
        OnNextModal<QMessageBox>(c.show, [&seen](QMessageBox *box) {
            seen << box->windowTitle() << box->windowHandle()->title();
            box->done(QMessageBox::No);
        });
        QCOMPARE(seen, (QStringList{c.caption, c.caption}));
    }

    QString dialog;
    OnNextModal<TfrmDjCgQry>([&w] { w.ShowModalByClass(QStringLiteral("TfrmDjCgQry")); },
                             [&dialog](TfrmDjCgQry *d) {
                                 dialog = d->windowHandle()->title();
                                 d->reject();
                             });
    QCOMPARE(dialog, QStringLiteral("查询单据"));
}

int main(int argc, char **argv)
{
    TJxcApplication app(argc, argv);
    TestTitles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Titles.moc"
