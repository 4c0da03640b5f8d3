// 生成模板 and 批量导入 on the goods catalogue as a new owner uses them: the template written,
// a filled file's dry run showing the problems, the import storing the good rows, the list
// read again and the problem list saved beside the file.
#include "DataGrid.h"
#include "Goods.h"
#include "GridExport.h"
#include "ImportDlg.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "RecordTable.h"
#include "SheetFiles.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Each test builds a fresh database in init and drops it in cleanup, so goods stored by one test
// never reach the next.
class TestImportScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        // Only category 01 exists, so a row naming any other category has nothing to map to;
        // templateThenImport relies on this to make its second row a problem.
        TestDb::exec(QStringLiteral("insert into goodstype(typeno, typename) values('01','饮料')"));
    }
    void cleanup()
    {
        // Clearing both askers after each test keeps a lambda that captured a finished test's
        // locals from being called later.
        SetImportFileAsker({});
        SetSaveNameAsker({});
        m_db.reset();
    }

    void templateThenImport()
    {
        ScriptedMessages msgs;
        TfrmGoods w;
        w.resize(1100, 700);
        w.show();
        auto *btnTemplate = w.findChild<QPushButton *>(QStringLiteral("btnTemplate"));
        auto *btnImportFile = w.findChild<QPushButton *>(QStringLiteral("btnImportFile"));
        QVERIFY(btnTemplate && btnImportFile);

        // The path is handed back without an extension; the check below expects ".xlsx" to have
        // been appended to it.
        const QString tpl = m_db->dir() + QStringLiteral("/模板");
        SetSaveNameAsker([&](QWidget *, const QString &proposed) {
            // QVERIFY returns from its enclosing function on failure, so it is wrapped in an
            // immediately called lambda to let the outer lambda still return a QString.
            [&] { QVERIFY(proposed.endsWith(QStringLiteral("商品导入模板.xlsx"))); }();
            return tpl;
        });
        Press(btnTemplate);
        QVERIFY(QFileInfo::exists(tpl + QStringLiteral(".xlsx")));
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("模板已生成")), qPrintable(msgs.lastText()));

        // The template filled in: one good row, one whose category the shop lacks.
        const QString file = m_db->dir() + QStringLiteral("/货品.csv");
        // Written in GB18030 rather than UTF-8, so the Chinese headers and values only match if
        // the import reads that encoding.
        SheetFiles::WriteCsv(file,
                             {{"商品编码", "商品名称", "商品类别", "零售单价"},
                              {"A001", "矿泉水", "饮料", "1.50"},
                              {"A002", "薯片", "零食", "6"}},
                             "GB18030");
        SetImportFileAsker([&](QWidget *) { return file; });
        OnNextModal<TfrmImport>(
            [&] { Press(btnImportFile); },
            [&](TfrmImport *d) {
                // One mapping row per column of the file, matching the four headers written above.
                QCOMPARE(d->tblMap->rowCount(), 4);
                // Column 1 of each mapping row holds a combo box choosing the target field; row 3
                // is the fourth file column, matched to 零售单价 by its header.
                auto *box = static_cast<QComboBox *>(d->tblMap->cellWidget(3, 1));
                QCOMPARE(box->currentText(), QStringLiteral("零售单价"));
                // Import stays disabled until a dry run has been done.
                QVERIFY(!d->btnImport->isEnabled());
                Press(d->btnDry);
                // Of the two data rows, A001 is new and A002 is skipped for its unknown category.
                QVERIFY2(d->lblSummary->text().contains(QStringLiteral("新增 1 条，更新 0 条，跳过 1 条")),
                         qPrintable(d->lblSummary->text()));
                QCOMPARE(d->tblProblems->rowCount(), 1);
                QCOMPARE(d->tblProblems->item(0, 0)->text(), QStringLiteral("3"));
                // Column 4 of the preview shows the help code derived from the name, filled by the
                // dry run while goods stays empty, as the count below checks.
                QCOMPARE(d->tblPreview->item(0, 4)->text(), QStringLiteral("KQS"));
                QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goods")).toInt(), 0);
                // A changed mapping asks for a new dry run first.
                box->setCurrentIndex(0);
                // Moving the mapping off and back does not re-enable import by itself; only
                // another dry run does.
                QVERIFY(!d->btnImport->isEnabled());
                box->setCurrentIndex(box->findText(QStringLiteral("零售单价")));
                Press(d->btnDry);
                QVERIFY(d->btnImport->isEnabled());
                Press(d->btnImport);
                // After the import the button is disabled again, so the same dry run cannot store
                // its rows twice.
                QVERIFY(!d->btnImport->isEnabled());
                Press(d->btnClose);
            });
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("导入完成：新增 1 条，更新 0 条，跳过 1 条")),
                 qPrintable(msgs.lastText()));
        // The problem list is saved next to the source file, named after it with _问题 and saved as
        // .xlsx although the source is .csv.
        const QString problems = m_db->dir() + QStringLiteral("/货品_问题.xlsx");
        QVERIFY(msgs.lastText().contains(problems));
        QVERIFY(QFileInfo::exists(problems));
        // lsprice reads back as 1.5 rather than the 1.50 written, and the category name 饮料 has
        // been stored as typeno 01.
        QCOMPARE(TestDb::rows(QStringLiteral("select spno, spname, hlpcode, typeno, lsprice from goods")),
                 QStringLiteral("A001:矿泉水:KQS:01:1.5"));
        // The catalogue shows the new goods at once.
        QStringList listed;
        // Reading the grid of the still-open window checks that the catalogue was refreshed once
        // the dialog closed.
        for (int r = 0; r < w.qryGoods->rows(); ++r)
            listed << w.qryGoods->text(r, QStringLiteral("spno"));
        QCOMPARE(listed, QStringList({QStringLiteral("A001")}));
    }

    // 取消 on the progress while the rows are being stored: nothing stored, said in words, and
    // the import can be started again.
    void cancelStoresNothing()
    {
        ScriptedMessages msgs;
        TfrmGoods w;
        w.show();
        const QString file = m_db->dir() + QStringLiteral("/货品.csv");
        QList<QStringList> rows = {{"商品编码", "商品名称", "商品类别"}};
        // Codes are zero-padded to four digits, C0000 through C0999, all in the existing category.
        for (int i = 0; i < 1000; ++i)
            rows << QStringList{QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("品%1").arg(i),
                                "饮料"};
        SheetFiles::WriteCsv(file, rows, "UTF-8");
        // Both tables are dumped before and compared after, so a cancel that left even one new
        // category or part of a batch would fail.
        const QString before = TestDb::dump({QStringLiteral("goods"), QStringLiteral("goodstype")});
        SetImportFileAsker([&](QWidget *) { return file; });
        OnNextModal<TfrmImport>(
            [&] { Press(w.findChild<QPushButton *>(QStringLiteral("btnImportFile"))); },
            [&](TfrmImport *d) {
                Press(d->btnDry);
                QVERIFY(d->btnImport->isEnabled());
                bool cancelled = false;
                // The progress dialog is modal inside the import dialog, so a second OnNextModal
                // handles it while the first one's handler is still running.
                OnNextModal<QProgressDialog>([&] { Press(d->btnImport); },
                                             [&](QProgressDialog *p) {
                                                 QCOMPARE(p->windowTitle(), QStringLiteral("批量导入"));
                                                 // The cancel button is found by its text; cancelled
                                                 // records that it was found and pressed, checked
                                                 // right after.
                                                 for (auto *b : p->findChildren<QPushButton *>())
                                                     if (b->text() == QStringLiteral("取消")) {
                                                         Press(b);
                                                         cancelled = true;
                                                     }
                                             });
                QVERIFY(cancelled);
                QVERIFY2(d->lblSummary->text().contains(QStringLiteral("已取消导入，没有保存任何数据")),
                         qPrintable(d->lblSummary->text()));
                // Cancelling keeps the dry run's result, so import can be pressed again without
                // another dry run.
                QVERIFY(d->btnImport->isEnabled());
                Press(d->btnClose);
            });
        QCOMPARE(msgs.lastText(), QStringLiteral("已取消导入，没有保存任何数据"));
        QCOMPARE(TestDb::dump({QStringLiteral("goods"), QStringLiteral("goodstype")}), before);
        // The grid lists nothing either, matching the unchanged tables.
        QCOMPARE(w.qryGoods->rows(), 0);
    }

    // The template's save dialog is titled for what it saves.
    void templateDialogTitle()
    {
        TfrmGoods w;
        w.show();
        QString title;
        // No save asker is set here, so pressing the button opens a QFileDialog, whose title this
        // test reads before rejecting it.
        OnNextModal<QFileDialog>([&] { Press(w.findChild<QPushButton *>(QStringLiteral("btnTemplate"))); },
                                 [&](QFileDialog *d) {
                                     title = d->windowTitle();
                                     d->reject();
                                 });
        QCOMPARE(title, QStringLiteral("保存导入模板"));
    }

    // A file that is no spreadsheet is refused before the dialog opens.
    void notASpreadsheet()
    {
        ScriptedMessages msgs;
        TfrmGoods w;
        w.show();
        const QString file = m_db->dir() + QStringLiteral("/照片.xlsx");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Bytes that are not spreadsheet content under an .xlsx name, so the refusal must come
        // from the content rather than the extension.
        f.write(QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(64, '\0'));
        f.close();
        SetImportFileAsker([&](QWidget *) { return file; });
        // Pressed directly, not through OnNextModal, since the refusal arrives as a message and
        // TfrmImport never opens.
        Press(w.findChild<QPushButton *>(QStringLiteral("btnImportFile")));
        QVERIFY2(msgs.lastText().contains(QStringLiteral("不是电子表格文件")), qPrintable(msgs.lastText()));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot, calling
// init before and cleanup after each.
QTEST_MAIN(TestImportScreen)
#include "tst_ImportScreen.moc"
