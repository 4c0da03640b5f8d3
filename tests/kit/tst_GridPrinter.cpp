#include "DataGrid.h"
#include "GridPrinter.h"
#include "ModalHelper.h"
#include "RecordTable.h"

#include <QApplication>
#include <QDialog>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

class TestGridPrinter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstPageHasHeaderLinesTitlesRowsAndFooter();
    void longListRunsOverPages();
    void wideListPrintsLandscape();
    void unwritablePdfFails();
    void previewPaintsThePages();
    void longPrintIsCancelled();
};

// The text of a PDF, or of one page of it.
static QString pdfText(const QString &file, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << file << "-";
    QProcess p;
    p.start("pdftotext", args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

static void fill(RecordTable &t, int rows)
{
    t.setFields(
        {{"spno", FieldType::Text}, {"spname", FieldType::Text}, {"sl", FieldType::Float}, {"je", FieldType::Float}});
    for (int i = 1; i <= rows; ++i) {
        const int r = t.appendRow();
        t.setValue(r, 0, QString("G%1").arg(i, 5, 10, QChar('0')));
        t.setValue(r, 1, QString("商品%1").arg(i));
        t.setValue(r, 2, i);
        t.setValue(r, 3, i * 1.5);
    }
}

static void columns(DataGrid &g)
{
    g.setColumns({GridColumn("spno", "商品编码", 120), GridColumn("spname", "商品名称", 160).textFooter("合计："),
                  GridColumn("sl", "数量", 120).sumFooter(), GridColumn("je", "金额", 120, "0.00").sumFooter()});
}

// A list of goods with a footer, as a summary screen shows it.
struct GoodsList {
    explicit GoodsList(int rows)
    {
        fill(t, rows);
        columns(g);
        g.setTable(&t);
    }
    RecordTable t;
    DataGrid g;
};

void TestGridPrinter::initTestCase()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is missing: scripts/deps.sh installs it");
}

void TestGridPrinter::firstPageHasHeaderLinesTitlesRowsAndFooter()
{
    GoodsList list(3);
    DataGrid &g = list.g;
    GridPrinter prt(&g);
    prt.setTitle("商品进货汇总表");
    prt.setMargins(1);
    prt.addLine("  %[v1]", 11);
    prt.addLine("  %[v2]");
    prt.setVariable("v1", "日期：2024-01-01 至 2024-01-31");
    prt.setVariable("%[v2]", "厂商：全部");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    QString why;
    QVERIFY2(prt.printToPdf(pdf, &why), qPrintable(why));
    QCOMPARE(prt.pageCount(), 1);
    const QString text = pdfText(pdf);
    for (const char *s : {"商品进货汇总表", "日期：2024-01-01 至 2024-01-31", "厂商：全部", "商品编码", "金额",
                          "G00002", "商品3", "4.50", "合计：", "9.00", "第 1 页，共 1 页"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    QVERIFY(!text.contains("%["));
    // The header comes first, then the lines, the titles, the rows and the footer.
    QVERIFY(text.indexOf("商品进货汇总表") < text.indexOf("日期："));
    QVERIFY(text.indexOf("厂商：全部") < text.indexOf("商品编码"));
    QVERIFY(text.indexOf("G00003") < text.indexOf("合计："));
}

void TestGridPrinter::longListRunsOverPages()
{
    GoodsList list(150);
    DataGrid &g = list.g;
    g.setColumnVisible(1, false); // hidden columns are not printed
    GridPrinter prt(&g);
    prt.setTitle("库存数量汇总表");
    prt.addLine("%[v1]");
    prt.setVariable("v1", "只在第一页");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    QVERIFY(prt.printToPdf(pdf));
    const int pages = prt.pageCount();
    QVERIFY(pages >= 2);
    const QString first = pdfText(pdf, 1);
    const QString last = pdfText(pdf, pages);
    QVERIFY(first.contains("只在第一页"));
    QVERIFY(!last.contains("只在第一页"));
    QVERIFY(!first.contains("商品名称"));
    QVERIFY(last.contains("库存数量汇总表")); // header and titles on every page
    QVERIFY(last.contains("商品编码"));
    QVERIFY(last.contains(QString("第 %1 页，共 %1 页").arg(pages)));
    QVERIFY(last.contains("G00150"));
    QVERIFY(last.contains("11325")); // the footer sum, on the last page only
    QVERIFY(!first.contains("11325"));
    // Every row is printed once.
    const QString all = pdfText(pdf);
    QCOMPARE(all.count("G00077"), 1);
}

void TestGridPrinter::wideListPrintsLandscape()
{
    RecordTable t;
    fill(t, 2);
    DataGrid narrow, wide;
    columns(narrow);
    QList<GridColumn> many;
    for (int i = 0; i < 12; ++i)
        many << GridColumn("spno", QString("列%1").arg(i), 100);
    wide.setColumns(many);
    QPrinter printer(QPrinter::HighResolution);
    GridPrinter(&narrow).preparePrinter(&printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    GridPrinter(&wide).preparePrinter(&printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // All twelve columns fit on the page width.
    wide.setTable(&t);
    QTemporaryDir dir;
    QVERIFY(GridPrinter(&wide).printToPdf(dir.filePath("wide.pdf")));
    const QString text = pdfText(dir.filePath("wide.pdf"));
    QVERIFY(text.contains("列0") && text.contains("列11"));
}

void TestGridPrinter::unwritablePdfFails()
{
    GoodsList list(1);
    DataGrid &g = list.g;
    QString why;
    QVERIFY(!GridPrinter(&g).printToPdf("/no/such/folder/x.pdf", &why));
    QVERIFY(why.startsWith("无法写入文件"));
}

void TestGridPrinter::previewPaintsThePages()
{
    GoodsList list(3);
    DataGrid &g = list.g;
    GridPrinter prt(&g);
    prt.setTitle("商品零售汇总表");
    QString title;
    OnNextModal<QDialog>([&] { prt.preview(); },
                         [&title](QDialog *dlg) {
                             title = dlg->windowTitle();
                             dlg->reject();
                         });
    QCOMPARE(title, QString("打印预览"));
    QCOMPARE(prt.pageCount(), 1); // the preview asked for the pages
}

void TestGridPrinter::longPrintIsCancelled()
{
    // Long enough that the pages take more than the moments between two looks at 取消.
    GoodsList list(30000);
    GridPrinter prt(&list.g);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    {
        // 取消 on its progress window: no file is left, and the reason is the clerk's own.
        CancelOnProgress cancel;
        QString why;
        QVERIFY(!prt.printToPdf(pdf, &why));
        QVERIFY(cancel.presses() > 0);
        QVERIFY(prt.wasCancelled());
        QCOMPARE(why, QString("已取消"));
        QVERIFY(!QFileInfo::exists(pdf));

        // The preview closes by itself once its pages were cancelled.
        bool previewClosed = false;
        QTimer guard; // a preview left open is closed, and the check below fails
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        guard.start(10000);
        prt.preview();
        previewClosed = guard.isActive();
        QVERIFY(previewClosed);
        QVERIFY(prt.wasCancelled());
    }
    // Not cancelled: every page.
    GoodsList shorter(2000);
    GridPrinter whole(&shorter.g);
    QVERIFY(whole.printToPdf(pdf));
    QVERIFY(!whole.wasCancelled());
    QVERIFY(whole.pageCount() > 5);
    QVERIFY(pdfText(pdf, whole.pageCount()).contains("G02000"));
}

QTEST_MAIN(TestGridPrinter)
#include "tst_GridPrinter.moc"
