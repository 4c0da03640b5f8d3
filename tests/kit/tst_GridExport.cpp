/*
 * Tests exporting a DataGrid to an .xlsx file and the dialogs around that export. WriteGridToXlsx
 * writes the file; the tests then read back the sheet and style parts from the zip archive and
 * match their XML with text searches and regular expressions. ExportGridToExcel is the interactive
 * path: it asks for a file name through a replaceable asker set with SetSaveNameAsker, confirms
 * overwrites and reports results through messages. ScriptedMessages records those messages and
 * answers their questions. init rebuilds a five-column grid over m_table before each test, and
 * cleanup restores the default name asker.
 */
#include "DataGrid.h"
#include "GridExport.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "RecordTable.h"
#include "Sql.h"
#include "TestDb.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <QFile>
#include <QtTest>
#include <zip.h>

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { SetSaveNameAsker({}); }
    void writesTitlesRowsAndFooter();
    void bandTitlesAboveTheirColumns();
    void datesAreDatesCodesAreText();
    void fileName_data();
    void fileName();
    void exportAsksAndReports();
    void unwritableFileGivesMessage();
    void proposedName_data();
    void proposedName();
    void saveDialogSpeaksChinese();
    void longPagedListExportsEveryRowOrNothingWhenCancelled();

private:
    // m_table is shared by every test. init gives it two rows: one with an empty quantity, and a
    // hidden fifth column whose text must never reach a file.
    RecordTable m_table;
    // The grid is recreated in each init so that column visibility set by one test cannot leak
    // into the next.
    DataGrid *m_grid = nullptr;
};

// One part of an .xlsx (a zip archive) as text.
static QString zipPart(const QString &file, const char *part)
{
    // Opens the archive read-only and copies one member out in 4096-byte chunks. It returns empty
    // text if the archive cannot be opened, and also if the member cannot be opened.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return QString();
    QByteArray data;
    if (zip_file_t *f = zip_fopen(z, part, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            data.append(buf, int(n));
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(data);
}

// The cell holds a number (not a text) with this value.
static bool numberCell(const QString &sheet, const QString &ref, const QString &value)
{
    // Matches a cell with this reference whose attributes, before the closing angle bracket,
    // contain no t="s" string marker, and whose <v> holds exactly the escaped value. For example,
    // ref D2 with value 10 matches <c r="D2" s="1"><v>10</v></c>.
    const QRegularExpression re(
        QStringLiteral("<c r=\"%1\"(?![^>]*t=\"s\")[^>]*><v>%2</v></c>").arg(ref, QRegularExpression::escape(value)));
    return re.match(sheet).hasMatch();
}

// The fifth column is hidden after setTable, so exports must skip both its title and its values.
void TestGridExport::init()
{
    m_table.setFields({{"spno", FieldType::Text},
                       {"spname", FieldType::Text},
                       {"sl", FieldType::Float},
                       {"je", FieldType::Float},
                       {"mm", FieldType::Text}});
    const QList<QVariantList> rows = {{"000123", "苹果", 2.5, 10.004, "秘密"}, {"000124", "梨", QVariant(), 3.0, "x"}};
    for (const QVariantList &r : rows) {
        const int i = m_table.appendRow();
        for (int f = 0; f < r.size(); ++f)
            m_table.setValue(i, f, r[f]);
    }
    delete m_grid;
    m_grid = new DataGrid;
    m_grid->setColumns({GridColumn("spno", "商品编码"), GridColumn("spname", "商品名称").textFooter("合计："),
                        GridColumn("sl", "数量").sumFooter(), GridColumn("je", "金额", 80, "0.00").sumFooter(),
                        GridColumn("mm", "备注")});
    m_grid->setTable(&m_table);
    m_grid->setColumnVisible(4, false);
}

// Row 1 holds the titles, rows 2 and 3 the data, and row 4 the footer. The quantity sum is 2.5 +
// (empty) = 2.5, and the amount sum is 10.004 + 3 = 13.004, written rounded to 13 under the
// column's 0.00 format, which also appears in styles.xml.
void TestGridExport::writesTitlesRowsAndFooter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xlsx");
    QString why;
    QVERIFY2(WriteGridToXlsx(m_grid, path, &why), qPrintable(why));
    // Strings are written inline in the sheet.
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    for (const char *text : {"商品编码", "商品名称", "数量", "金额", "000123", "苹果", "梨", "合计："})
        QVERIFY2(sheet.contains(QString::fromUtf8(text)), text);
    QVERIFY(!sheet.contains("备注")); // hidden columns stay out
    QVERIFY(!sheet.contains("秘密"));
    // Numbers are numbers, rounded to the column's decimals; sums in the footer row 4.
    QVERIFY(numberCell(sheet, "C2", "2.5"));
    QVERIFY(numberCell(sheet, "D2", "10"));  // 10.004 shown as 10.00
    QVERIFY(!sheet.contains("<c r=\"C3\"")); // the empty quantity stays empty
    QVERIFY(numberCell(sheet, "C4", "2.5"));
    QVERIFY(numberCell(sheet, "D4", "13")); // 13.004 summed, shown as 13.00
    QVERIFY(zipPart(path, "xl/styles.xml").contains("formatCode=\"0.00\""));
}

// A band takes its own title row: 期初 is merged over B1:C1, and the unbanded first title is merged
// down A1:A2. Data therefore begins at row 3.
void TestGridExport::bandTitlesAboveTheirColumns()
{
    DataGrid g;
    g.setColumns({GridColumn("spno", "商品编码"), GridColumn("sl", "数量").inBand("期初"),
                  GridColumn("je", "成本金额").inBand("期初")});
    g.setTable(&m_table);
    QTemporaryDir dir;
    const QString path = dir.filePath("band.xlsx");
    QVERIFY(WriteGridToXlsx(&g, path));
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    QVERIFY(sheet.contains("期初"));
    QVERIFY(sheet.contains("<mergeCell ref=\"B1:C1\"/>"));
    QVERIFY(sheet.contains("<mergeCell ref=\"A1:A2\"/>"));
    QVERIFY(numberCell(sheet, "B3", "2.5")); // rows start under both title rows
}

// A spreadsheet sorts and filters dates as dates; codes keep their leading zeros as text.
void TestGridExport::datesAreDatesCodesAreText()
{
    RecordTable t;
    t.setFields({{"djdate", FieldType::Text}, {"spno", FieldType::Text}});
    for (const auto &[when, code] : {std::pair{"2026-01-05 15:59:16", "000123"}, std::pair{"2026-01-06", "0042"}}) {
        const int i = t.appendRow();
        t.setValue(i, 0, QString::fromLatin1(when));
        t.setValue(i, 1, QString::fromLatin1(code));
    }
    DataGrid g;
    g.setColumns({GridColumn("djdate", "单据时间"), GridColumn("spno", "商品编码")});
    g.setTable(&t);
    QTemporaryDir dir;
    const QString path = dir.filePath("dates.xlsx");
    QVERIFY(WriteGridToXlsx(&g, path));
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    // Dates become spreadsheet serial numbers counted in days. 2026-01-05 is day 46027, and
    // 15:59:16 adds 57556/86400 ≈ 0.666, so the cell starts with 46027.666.
    QVERIFY2(QRegularExpression(QStringLiteral("<c r=\"A2\" s=\"\\d+\"><v>46027\\.666")).match(sheet).hasMatch(),
             qPrintable(sheet));
    // A date without a time is a whole day number and gets the date-only format.
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"A3\" s=\"\\d+\"><v>46028</v>")).match(sheet).hasMatch());
    const QString styles = zipPart(path, "xl/styles.xml");
    QVERIFY(styles.contains("formatCode=\"yyyy-mm-dd hh:mm:ss\""));
    QVERIFY(styles.contains("formatCode=\"yyyy-mm-dd\""));
    QVERIFY(sheet.contains("000123") && sheet.contains("0042"));
    QVERIFY(!sheet.contains("2026-01-05"));
}

// .xlsx and .xls in any letter case are kept as chosen. Anything else gets .xlsx appended, even
// when .xls appears earlier in the name.
void TestGridExport::fileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "/tmp/list"
                                  << "/tmp/list.xlsx";
    QTest::newRow("has it") << "/tmp/list.xlsx"
                            << "/tmp/list.xlsx";
    QTest::newRow("upper case") << "/tmp/list.XLSX"
                                << "/tmp/list.XLSX";
    QTest::newRow("old extension") << "/tmp/list.xls"
                                   << "/tmp/list.xls";
    QTest::newRow("old extension, upper case") << "/tmp/KC2.XLS"
                                               << "/tmp/KC2.XLS";
    QTest::newRow("xls inside the name") << "/tmp/kc.xls.bak"
                                         << "/tmp/kc.xls.bak.xlsx";
}

void TestGridExport::fileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(XlsxFileName(chosen), written);
}

// While answer has not been set, the asker returns it unchanged, and the export must write nothing
// and show nothing. The proposed name comes from the caption property of the grid's parent page
// plus today's date, placed in the database folder.
void TestGridExport::exportAsksAndReports()
{
    TestDb db;
    ScriptedMessages msgs;
    int asked = 0;
    QString proposed;
    QString answer;
    SetSaveNameAsker([&](QWidget *, const QString &name) {
        ++asked;
        proposed = name;
        return answer;
    });
    // A list whose query has not run: nothing happens.
    RecordTable closed;
    DataGrid g;
    g.setColumns({GridColumn("spno", "商品编码")});
    g.setTable(&closed);
    ExportGridToExcel(&g);
    QCOMPARE(asked, 0);
    // Cancelled: nothing written, nothing said. The name proposed is the list's title and the
    // day, in the program folder.
    QWidget page;
    page.setProperty("caption", QStringLiteral("商品进货汇总表"));
    // The grid is parented to the page only for this call, so the page's caption can be used as
    // the title, and is detached again before the page is destroyed.
    m_grid->setParent(&page);
    ExportGridToExcel(m_grid);
    m_grid->setParent(nullptr);
    QCOMPARE(asked, 1);
    QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(db.dir()).absoluteFilePath());
    QCOMPARE(QFileInfo(proposed).fileName(),
             QStringLiteral("商品进货汇总表_%1.xlsx").arg(QDate::currentDate().toString("yyyyMMdd")));
    QVERIFY(msgs.shown.isEmpty());
    // A name without extension gets ".xlsx".
    answer = db.dir() + "/进货汇总";
    ExportGridToExcel(m_grid);
    QVERIFY(QFile::exists(answer + ".xlsx"));
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.shown.last().caption, QString("提示"));
    // The same name again: the file that the extension names exists; No keeps it.
    QFile::resize(answer + ".xlsx", 0);
    msgs.answers = {false};
    ExportGridToExcel(m_grid);
    QCOMPARE(msgs.shown.last().caption, QString("询问"));
    QCOMPARE(QFileInfo(answer + ".xlsx").size(), 0);
    msgs.answers = {true};
    ExportGridToExcel(m_grid);
    QVERIFY(QFileInfo(answer + ".xlsx").size() > 0);
}

// Writing into a folder that does not exist shows one error message that names the folder in
// native separators.
void TestGridExport::unwritableFileGivesMessage()
{
    TestDb db;
    ScriptedMessages msgs;
    SetSaveNameAsker([&](QWidget *, const QString &) { return db.dir() + "/no/such/folder/list.xlsx"; });
    ExportGridToExcel(m_grid);
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.shown.last().caption, QString("错误"));
    QCOMPARE(msgs.lastText(),
             QString("导出失败(文件夹 %1 不存在)").arg(QDir::toNativeSeparators(db.dir() + "/no/such/folder")));
}

void TestGridExport::proposedName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("report") << "进货汇总"
                            << "进货汇总_20261213.xlsx";
    QTest::newRow("no title") << ""
                              << "导出_20261213.xlsx";
    // The trace: outer spaces are dropped, and '/', ': ' and '*' each become a single underscore,
    // giving 查询_单据_A_B before the date.
    QTest::newRow("signs no file may hold") << " 查询/单据: A*B "
                                            << "查询_单据_A_B_20261213.xlsx";
}

void TestGridExport::proposedName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(ProposedXlsxName(title, QDate(2026, 12, 13)), name);
}

// The real dialog: Qt's own, in Chinese, with the proposed name typed in and Chinese dates.
void TestGridExport::saveDialogSpeaksChinese()
{
    // The test requires the zh_CN locale. It adds a file and a folder to the database folder so
    // the dialog's list has a date to check and a folder type to show.
    TestDb db;
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
    QFile old(db.dir() + "/旧表.xlsx");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QDir(db.dir()).mkdir("备份");
    const QString proposed = db.dir() + "/进货汇总_20261213.xlsx";
    bool seen = false;
    QString chosen;
    // OnNextModal runs the first lambda, which opens the dialog, and hands the modal to the
    // second, which checks it and then presses Return to accept the proposed name.
    OnNextModal<QDialog>(
        [&] { chosen = AskXlsxSaveName(nullptr, proposed); },
        [&](QDialog *modal) {
            auto *d = qobject_cast<QFileDialog *>(modal);
            QVERIFY(d);
            seen = true;
            QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(d->windowTitle(), QStringLiteral("导出到 Excel"));
            auto *name = d->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("进货汇总_20261213.xlsx"));
            QCOMPARE(QFileInfo(d->directory().absolutePath()).canonicalFilePath(),
                     QFileInfo(db.dir()).canonicalFilePath());
            // Qt's own words come translated.
            auto *label = d->findChild<QLabel *>("fileNameLabel");
            QVERIFY(label);
            QVERIFY2(!label->text().contains("name", Qt::CaseInsensitive), qPrintable(label->text()));
            auto *box = d->findChild<QDialogButtonBox *>("buttonBox");
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                QVERIFY2(!b->text().contains("Save") && !b->text().contains("Cancel"), qPrintable(b->text()));
            // The list: Chinese titles, "文件夹", dates as a Chinese clerk writes them.
            QAbstractItemModel *list = d->proxyModel();
            QVERIFY(list);
            QCOMPARE(list->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
            const QModelIndex root = d->proxyModel()->mapFromSource(
                static_cast<QFileSystemModel *>(d->proxyModel()->sourceModel())->index(db.dir()));
            // The file system model fills in asynchronously, so the check polls until both entries
            // appear.
            QTRY_VERIFY(list->rowCount(root) >= 2);
            QStringList types, dates;
            for (int r = 0; r < list->rowCount(root); ++r) {
                types << list->index(r, 2, root).data().toString();
                dates << list->index(r, 3, root).data().toString();
            }
            QVERIFY2(types.contains(QStringLiteral("文件夹")), qPrintable(types.join(',')));
            // The expected date string is formatted by the Chinese locale's short format from the
            // file's real modification time, not from a fixed date.
            const QString day =
                QLocale(QLocale::Chinese, QLocale::China).toString(QFileInfo(old).lastModified(), QLocale::ShortFormat);
            QVERIFY2(dates.contains(day), qPrintable(dates.join(',') + " / " + day));
            QTest::keyClick(name, Qt::Key_Return); // 保存
        });
    QCOMPARE(chosen, proposed);
    QVERIFY(seen);
}

// The list is loaded page by page, yet the export must run the whole statement. Row n + 1 (the
// titles take row 1) holds inprice n, and the footer at n + 2 holds 1 + … + n = 3126250.
void TestGridExport::longPagedListExportsEveryRowOrNothingWhenCancelled()
{
    TestDb db;
    ScriptedMessages msgs;
    const int n = 2500; // enough for the progress window
    {
        Transaction t;
        for (int i = 1; i <= n; ++i)
            TestDb::addGoods(QString("%1").arg(i, 6, 10, QChar('0')), QString("货%1").arg(i), i);
        t.commit();
    }
    RecordTable list;
    list.setFields({{"spno", FieldType::Text}, {"inprice", FieldType::Float}});
    list.loadPaged({"select spno, inprice from goods", {}, {"spno"}});
    DataGrid g;
    g.setColumns({GridColumn("spno", "商品编码").textFooter("合计："), GridColumn("inprice", "进价").sumFooter()});
    g.setTable(&list);

    // Every row of the statement, not only those held, and the sum of them all under them.
    QTemporaryDir dir;
    const QString path = dir.filePath("goods.xlsx");
    QString why;
    QVERIFY2(WriteGridToXlsx(&g, path, &why), qPrintable(why));
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    QVERIFY(numberCell(sheet, QString("B%1").arg(n + 1), QString::number(n)));
    QVERIFY(numberCell(sheet, QString("B%1").arg(n + 2), QString::number(n * (n + 1) / 2)));
    QVERIFY(zipPart(path, "xl/worksheets/sheet1.xml").contains(QString("%1").arg(n, 6, 10, QChar('0'))));

    // 取消 while it writes: no file, and one already there under that name stays as it was.
    {
        // CancelOnProgress presses the progress window's cancel button. A cancelled write must
        // return false, set the cancelled flag, give the reason 已取消, and leave any earlier file
        // under that name untouched.
        CancelOnProgress cancel;
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("earlier");
        old.close();
        bool cancelled = false;
        QVERIFY(!WriteGridToXlsx(&g, path, &why, nullptr, &cancelled));
        QVERIFY(cancelled);
        QCOMPARE(why, QString("已取消"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier"));
        old.close();

        // Through the list's menu: nothing written and nothing said.
        const QString fresh = dir.filePath("fresh.xlsx");
        SetSaveNameAsker([&](QWidget *, const QString &) { return fresh; });
        ExportGridToExcel(&g);
        // The direct call above pressed cancel once and the menu path pressed it again, so at
        // least two presses must be counted. A cancellation shows no message.
        QVERIFY(cancel.presses() >= 2);
        QVERIFY(!QFileInfo::exists(fresh));
        QVERIFY(msgs.shown.isEmpty());
    }
}

QTEST_MAIN(TestGridExport)
#include "tst_GridExport.moc"
