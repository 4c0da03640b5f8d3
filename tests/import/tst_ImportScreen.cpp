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
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class TestImportScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        TestDb::exec(QStringLiteral("insert into goodstype(typeno, typename) values('01','饮料')"));
    }
    void cleanup()
    {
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

        const QString tpl = m_db->dir() + QStringLiteral("/模板");
        SetSaveNameAsker([&](QWidget *, const QString &proposed) {
            [&] { QVERIFY(proposed.endsWith(QStringLiteral("商品导入模板.xlsx"))); }();
            return tpl;
        });
        Press(btnTemplate);
        QVERIFY(QFileInfo::exists(tpl + QStringLiteral(".xlsx")));
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("模板已生成")), qPrintable(msgs.lastText()));

        // The template filled in: one good row, one whose category the shop lacks.
        const QString file = m_db->dir() + QStringLiteral("/货品.csv");
        SheetFiles::WriteCsv(file,
                             {{"商品编码", "商品名称", "商品类别", "零售单价"},
                              {"A001", "矿泉水", "饮料", "1.50"},
                              {"A002", "薯片", "零食", "6"}},
                             "GB18030");
        SetImportFileAsker([&](QWidget *) { return file; });
        OnNextModal<TfrmImport>(
            [&] { Press(btnImportFile); },
            [&](TfrmImport *d) {
                QCOMPARE(d->tblMap->rowCount(), 4);
                auto *box = static_cast<QComboBox *>(d->tblMap->cellWidget(3, 1));
                QCOMPARE(box->currentText(), QStringLiteral("零售单价"));
                QVERIFY(!d->btnImport->isEnabled());
                Press(d->btnDry);
                QVERIFY2(d->lblSummary->text().contains(QStringLiteral("新增 1 条，更新 0 条，跳过 1 条")),
                         qPrintable(d->lblSummary->text()));
                QCOMPARE(d->tblProblems->rowCount(), 1);
                QCOMPARE(d->tblProblems->item(0, 0)->text(), QStringLiteral("3"));
                QCOMPARE(d->tblPreview->item(0, 4)->text(), QStringLiteral("KQS"));
                QCOMPARE(TestDb::value(QStringLiteral("select count(*) from goods")).toInt(), 0);
                // A changed mapping asks for a new dry run first.
                box->setCurrentIndex(0);
                QVERIFY(!d->btnImport->isEnabled());
                box->setCurrentIndex(box->findText(QStringLiteral("零售单价")));
                Press(d->btnDry);
                QVERIFY(d->btnImport->isEnabled());
                Press(d->btnImport);
                QVERIFY(!d->btnImport->isEnabled());
                Press(d->btnClose);
            });
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("导入完成：新增 1 条，更新 0 条，跳过 1 条")),
                 qPrintable(msgs.lastText()));
        const QString problems = m_db->dir() + QStringLiteral("/货品_问题.xlsx");
        QVERIFY(msgs.lastText().contains(problems));
        QVERIFY(QFileInfo::exists(problems));
        QCOMPARE(TestDb::rows(QStringLiteral("select spno, spname, hlpcode, typeno, lsprice from goods")),
                 QStringLiteral("A001:矿泉水:KQS:01:1.5"));
        // The catalogue shows the new goods at once.
        QStringList listed;
        for (int r = 0; r < w.qryGoods->rows(); ++r)
            listed << w.qryGoods->text(r, QStringLiteral("spno"));
        QCOMPARE(listed, QStringList({QStringLiteral("A001")}));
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
        f.write(QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(64, '\0'));
        f.close();
        SetImportFileAsker([&](QWidget *) { return file; });
        Press(w.findChild<QPushButton *>(QStringLiteral("btnImportFile")));
        QVERIFY2(msgs.lastText().contains(QStringLiteral("不是电子表格文件")), qPrintable(msgs.lastText()));
    }
};

QTEST_MAIN(TestImportScreen)
#include "tst_ImportScreen.moc"
