// The screen bases, the key preview, the parameter dialog and the default error box.
#include "AppSession.h"
#include "InBase.h"
#include "JxcApplication.h"
#include "KeyPreview.h"
#include "MainFrm.h"
#include "Messages.h"
#include "ModalBase.h"
#include "Params.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Sql.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Three edits and a cancel button on a dialog.
class TfrmKeys : public TfrmModalBase {
public:
    // The edits are created as a, b, c, so Qt's default tab order runs a, b, c. Enter-moves-on is
    // switched on here with its default second argument, and enterMovesOnAndWraps sets it again
    // with its own flag.
    explicit TfrmKeys(QWidget *parent = nullptr) : TfrmModalBase(parent)
    {
        auto *v = new QVBoxLayout(this);
        // Looping over pointers to the member pointers lets each field receive the edit created
        // for it. The creation order is the chain the Enter tests walk.
        for (QLineEdit **e : {&a, &b, &c}) {
            *e = new QLineEdit(this);
            v->addWidget(*e);
        }
        cancel = new QPushButton(QStringLiteral("取消"), this);
        v->addWidget(cancel);
        // NoFocus keeps the button out of the focus chain, so Enter from c wraps back to a instead
        // of stopping on the button.
        cancel->setFocusPolicy(Qt::NoFocus);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Counts only Return presses that reach c itself. This is how the test tells whether the
        // preview swallowed the key.
        connect(c, &QLineEdit::returnPressed, this, [this] { ++returnsInC; });
        keyPreview()->setEnterMovesOn(true);
    }
    // The dialog's own key hook. It claims F2 by counting it and returning true, and it returns
    // false for every other key so normal handling goes on.
    bool FormKeyDown(QKeyEvent *e) override
    {
        if (e->key() != Qt::Key_F2)
            return false;
        ++f2;
        return true;
    }
    QLineEdit *a, *b, *c;
    QPushButton *cancel;
    int returnsInC = 0;
    int f2 = 0;
};

// Throws a DbError while an event is being delivered, with nothing in the test's own code to catch
// it. Events of any other type go to the base class.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw DbError(QStringLiteral("no such table: goods"));
        return QObject::event(e);
    }
};
} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void enterMovesOnAndWraps_data();
    void enterMovesOnAndWraps();
    void escPressesTheCancelButton();
    void ownKeysComeFirst();
    void pagesAndDialogsAreTold();
    void params_data();
    void params();
    void coreFailureInASlotIsShownAndChangesNothing();
    void uncaughtErrorsAreShown();
};

// Each row runs the same walk twice: with swallow false the Return key also reaches the focused
// control, and with swallow true the preview consumes it.
void TestScreens::enterMovesOnAndWraps_data()
{
    QTest::addColumn<bool>("swallow");
    QTest::newRow("key reaches the control") << false;
    QTest::newRow("key swallowed") << true;
}

// Trace: Return in a moves focus to b. With b disabled, keypad Enter in a skips to c. Return in c
// wraps to a. Only that last key is pressed inside c, so returnsInC ends at 1 when the key reaches
// the control and at 0 when it is swallowed.
void TestScreens::enterMovesOnAndWraps()
{
    QFETCH(bool, swallow);
    TfrmKeys dlg;
    // Applies the row's swallow flag on top of the constructor's default call.
    dlg.keyPreview()->setEnterMovesOn(true, swallow);
    QVERIFY(ShowActive(dlg));
    dlg.a->setFocus();
    QTest::keyClick(dlg.a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.b);
    dlg.b->setEnabled(false); // disabled controls are passed over
    dlg.a->setFocus();
    QTest::keyClick(dlg.a, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), dlg.c);
    QTest::keyClick(dlg.c, Qt::Key_Return); // from the last back to the first
    QCOMPARE(QApplication::focusWidget(), dlg.a);
    QCOMPARE(dlg.returnsInC, swallow ? 0 : 1);
    QVERIFY(dlg.isVisible()); // Enter never closes the dialog
}

// The extra connection counts clicks, so the test proves Esc went through the button's clicked
// signal. The button's own connection to reject then makes the result Rejected.
void TestScreens::escPressesTheCancelButton()
{
    TfrmKeys dlg;
    int cancels = 0;
    QObject::connect(dlg.cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
    dlg.keyPreview()->setCancelButton(dlg.cancel);
    QVERIFY(ShowActive(dlg));
    dlg.b->setFocus();
    QTest::keyClick(dlg.b, Qt::Key_Escape);
    QCOMPARE(cancels, 1);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// F2 is pressed once in the dialog and once in a separate parentless edit. Only the first press
// may reach FormKeyDown, so f2 must end at 1.
void TestScreens::ownKeysComeFirst()
{
    TfrmKeys dlg;
    QLineEdit outside; // another window's keys are not the dialog's
    QVERIFY(ShowActive(dlg));
    dlg.a->setFocus();
    QTest::keyClick(dlg.a, Qt::Key_F2);
    QTest::keyClick(&outside, Qt::Key_F2);
    QCOMPARE(dlg.f2, 1);
}

// Lookup is by class name and ignores letter case. kind tells a dialog from a page, the Override
// object makes the registry report Page for a name it did not know, and create returns null for an
// unknown name.
void TestScreens::pagesAndDialogsAreTold()
{
    QVERIFY(ScreenRegistry::contains(QStringLiteral("TfrmParams")));
    QVERIFY(ScreenRegistry::contains(QStringLiteral("tfrmabout"))); // names ignore letter case
    QCOMPARE(ScreenRegistry::kind(QStringLiteral("TfrmParams")), ScreenRegistry::Kind::Dialog);
    ScreenRegistry::Override page(QStringLiteral("TfrmSomePage"), ScreenRegistry::Kind::Page,
                                  [](QWidget *p) -> QWidget * { return new TfrmInBase(p); });
    QCOMPARE(ScreenRegistry::kind(QStringLiteral("TfrmSomePage")), ScreenRegistry::Kind::Page);
    QVERIFY(!ScreenRegistry::create(QStringLiteral("TfrmMissing"), nullptr));
}

// The rows are a new name with brackets and non-ASCII text, an empty name, and a DW row deleted
// beforehand so that saving has no row to update.
void TestScreens::params_data()
{
    QTest::addColumn<bool>("rowMissing");
    QTest::addColumn<QString>("name");
    QTest::newRow("new name") << false << QStringLiteral("好邻居超市 (二店)");
    QTest::newRow("empty name") << false << QString();
    QTest::newRow("row lost from the shop") << true << QStringLiteral("好邻居");
}

void TestScreens::params()
{
    QFETCH(bool, rowMissing);
    QFETCH(QString, name);
    TestDb db;
    TestDb::exec(QStringLiteral("update params set pvalue='旧名' where pcode='DW'"));
    if (rowMissing)
        TestDb::exec(QStringLiteral("delete from params where pcode='DW'"));
    ScriptedMessages msgs;
    TfrmParams dlg;
    // With no DW row the edit starts empty instead of failing.
    QCOMPARE(dlg.edtDw->text(), rowMissing ? QString() : QStringLiteral("旧名"));
    QCOMPARE(dlg.pages->tabText(dlg.pages->currentIndex()), QStringLiteral("基本参数"));
    dlg.edtDw->setText(name);
    dlg.btnSave->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("参数已保存"));
    // In the missing-row case this passes only if saving creates the row, because an update alone
    // would leave the query with no value.
    QCOMPARE(TestDb::value(QStringLiteral("select pvalue from params where pcode='DW'")).toString(), name);

    // The status bar shows the name at the next start.
    SetCurrentSession({QStringLiteral("001"), QStringLiteral("admin")});
    // TfrmMain is built only after the save. Its pnlUnit label must show the label text followed
    // by the saved name, and an empty name leaves the label text alone.
    TfrmMain w;
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("pnlUnit"))->text(), QStringLiteral("使用单位：") + name);
}

// failWhen makes any update of params fail with a disk-full text. The save must show one error box
// carrying that text, keep the old value, keep the dialog open, and succeed on a second click
// after stopFailing.
void TestScreens::coreFailureInASlotIsShownAndChangesNothing()
{
    TestDb db;
    TestDb::exec(QStringLiteral("update params set pvalue='旧名' where pcode='DW'"));
    // The disk fills up as the name is written.
    TestDb::failWhen(QStringLiteral("full"), QStringLiteral("before update on params"), QStringLiteral("磁盘已满"));
    ScriptedMessages msgs;
    TfrmParams dlg;
    dlg.show();
    dlg.edtDw->setText(QStringLiteral("好邻居"));
    dlg.btnSave->click(); // clicked() -> the slot -> the core raises
    // A one-element list means no success message followed the error.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("保存失败(磁盘已满)")});
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("错误"));
    QCOMPARE(TestDb::value(QStringLiteral("select pvalue from params where pcode='DW'")).toString(),
             QStringLiteral("旧名"));
    // The dialog lives on and saves once the disk has room again.
    QVERIFY(dlg.isVisible());
    TestDb::stopFailing(QStringLiteral("full"));
    dlg.btnSave->click();
    QCOMPARE(msgs.lastText(), QStringLiteral("参数已保存"));
    QCOMPARE(TestDb::value(QStringLiteral("select pvalue from params where pcode='DW'")).toString(),
             QStringLiteral("好邻居"));
}

// sendEvent delivers the event synchronously, and the test has no try of its own. The DbError must
// therefore be caught during delivery and shown as an error box with the exception's own text.
void TestScreens::uncaughtErrorsAreShown()
{
    ScriptedMessages msgs;
    Thrower t;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&t, &e);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("no such table: goods")});
    QCOMPARE(msgs.shown.last().caption, QStringLiteral("错误"));
}

// Runs under the program's own application object instead of a plain QApplication, so the error
// box for an uncaught exception comes from the program itself.
int main(int argc, char **argv)
{
    TJxcApplication app(argc, argv);
    TestScreens t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_Screens.moc"
