// The helper that answers modal dialogs in screen tests: it acts on the dialog opened with
// exec() and closes what it leaves open; a dialog that never comes, or one of another class,
// fails the test within the bound instead of leaving it waiting.
#include "ModalHelper.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QTest>

class TestModalHelper : public QObject {
    Q_OBJECT
private slots:
    void actsOnTheDialogAndClosesIt()
    {
        QDialog d;
        int result = -1;
        QDialog *seen = nullptr;
        QVERIFY(OnNextModal<QDialog>([&] { result = d.exec(); }, [&](QDialog *shown) { seen = shown; }));
        QCOMPARE(seen, &d);
        QCOMPARE(result, int(QDialog::Rejected));
        // A dialog already open when the action starts is not the one awaited.
        d.setModal(true);
        d.show();
        QDialog inner(&d);
        QVERIFY(OnNextModal<QDialog>([&] { inner.exec(); }, [&](QDialog *shown) { seen = shown; }));
        QCOMPARE(seen, &inner);
    }

    void aMissingDialogFailsWithinTheBound()
    {
        QElapsedTimer t;
        t.start();
        QEXPECT_FAIL("", "no dialog opens", Continue);
        const bool came = OnNextModal<QDialog>([] {}, [](QDialog *) {}, 200);
        QVERIFY(!came);
        QVERIFY(t.elapsed() < 3000);
    }

    void aDialogOfAnotherClassIsClosed()
    {
        QDialog other;
        int result = -1;
        QEXPECT_FAIL("", "a plain dialog comes where an input dialog is awaited", Continue);
        const bool came = OnNextModal<QInputDialog>([&] { result = other.exec(); }, [](QInputDialog *) {}, 200);
        QVERIFY(!came);
        QCOMPARE(result, int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestModalHelper)
#include "tst_ModalHelper.moc"
