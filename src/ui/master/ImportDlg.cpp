/*
 * Runs a spreadsheet import in two steps: a dry run that checks every row and fills the preview
 * and problem tabs without saving, then the real import under a progress dialog. The constructor
 * reads the file's column titles through Import::ReadTitles and throws DbError when that fails,
 * which is why AddImportButtons creates the dialog through CoreMake. fillMapping puts one combo
 * box per file column into tblMap. options() turns the radio buttons, the check box and the combo
 * boxes into ImportOptions for Import::Run. Any change calls optionsChanged, which disables 导入
 * until a fresh dry run has passed.
 */
#include "ImportDlg.h"

#include "CoreCall.h"
#include "GridExport.h"
#include "MasterScreen.h"
#include "Messages.h"
#include "MyFun.h"
#include "SheetReader.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Empty unless SetImportFileAsker has been called; while it is set it takes the place of
// AskSheetOpenName.
OpenNameAsker s_openAsker;

// A read-only table that starts with no rows, has one column per title, hides its row numbers and
// stretches its last column.
QTableWidget *table(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *t = new QTableWidget(0, int(titles.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void setCell(QTableWidget *t, int row, int col, const QString &text)
{
    // The table takes ownership of the new item, and it replaces any item already in that cell.
    t->setItem(row, col, new QTableWidgetItem(text));
}

} // namespace

void SetImportFileAsker(OpenNameAsker asker)
{
    s_openAsker = std::move(asker);
}

TfrmImport::TfrmImport(QWidget *parent, ImportKind kind, const QString &path)
    : TfrmModalBase(parent), m_kind(kind), m_path(path)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("批量导入%1").arg(ImportColumns::KindName(kind)));

    auto *file = new QLabel(QStringLiteral("文件：%1").arg(QFileInfo(path).absoluteFilePath()), this);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *opts = new QHBoxLayout;
    // Only goods and opening balances can be matched by barcode. For other kinds both radio
    // pointers stay null and options() falls back to matching by code. Only rbCode's toggled is
    // connected: in the exclusive group, checking either button also toggles rbCode.
    if (kind == ImportKind::Goods || kind == ImportKind::Opening) {
        rbCode = new QRadioButton(QStringLiteral("按商品编码对应已有商品"), this);
        rbCode->setObjectName(QStringLiteral("rbCode"));
        rbBarcode = new QRadioButton(QStringLiteral("按商品条码对应已有商品"), this);
        rbBarcode->setObjectName(QStringLiteral("rbBarcode"));
        rbCode->setChecked(true);
        auto *group = new QButtonGroup(this);
        group->addButton(rbCode);
        group->addButton(rbBarcode);
        opts->addWidget(rbCode);
        opts->addWidget(rbBarcode);
        connect(rbCode, &QRadioButton::toggled, this, &TfrmImport::optionsChanged);
    }
    // Opening balances get no create option, so chkCreate stays null and createMissing is false.
    // For the other kinds the label names what would be created.
    if (kind != ImportKind::Opening) {
        const QString what = kind == ImportKind::Goods     ? QStringLiteral("类别和品牌")
                             : kind == ImportKind::Members ? QStringLiteral("会员类别")
                                                           : QStringLiteral("厂商类别");
        chkCreate = new QCheckBox(QStringLiteral("新建文件中有、系统中没有的%1").arg(what), this);
        chkCreate->setObjectName(QStringLiteral("chkCreate"));
        opts->addWidget(chkCreate);
        connect(chkCreate, &QCheckBox::toggled, this, &TfrmImport::optionsChanged);
    }
    opts->addStretch(1);

    // Column 0 shows the file's column, and column 1 holds the combo box that chooses its field.
    tblMap = table(this, "tblMap", {QStringLiteral("文件中的列"), QStringLiteral("导入为")});
    // The dialog keeps the size its layout asks for: room for the mapping and the problems.
    tblMap->setColumnWidth(0, 150);
    tblMap->setFixedWidth(340);
    tblMap->setMinimumHeight(400);
    QStringList fieldTitles;
    for (const ImportField &f : ImportColumns::Fields(kind))
        fieldTitles << f.title;
    // The preview has one column per field of this kind, in the order of ImportColumns::Fields,
    // matching the cells of each preview row.
    tblPreview = table(this, "tblPreview", fieldTitles);
    tblProblems = table(this, "tblProblems",
                        {QStringLiteral("行号"), QStringLiteral("列"), QStringLiteral("问题"), QStringLiteral("处理")});
    tblProblems->setColumnWidth(0, 50);
    tblProblems->setColumnWidth(1, 90);
    tblProblems->setColumnWidth(2, 460);
    tabs = new QTabWidget(this);
    tabs->setMinimumWidth(700);
    tabs->addTab(tblPreview, QStringLiteral("预览（前 20 行）"));
    tabs->addTab(tblProblems, QStringLiteral("问题"));

    lblSummary = new QLabel(QStringLiteral("请核对列的对应关系，然后按“试导入”：先检查全部行，不保存。"), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);

    auto *mid = new QHBoxLayout;
    mid->addWidget(tblMap);
    mid->addWidget(tabs, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnDry = new QPushButton(QStringLiteral("试导入"), this);
    btnDry->setObjectName(QStringLiteral("btnDry"));
    btnImport = new QPushButton(QStringLiteral("导入"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnDry);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);

    auto *v = new QVBoxLayout(this);
    v->addWidget(file);
    v->addLayout(opts);
    v->addLayout(mid, 1);
    v->addWidget(lblSummary);
    v->addLayout(buttons);

    connect(btnDry, &QPushButton::clicked, this, &TfrmImport::btnDryClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmImport::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // m_titles keeps the file's titles together with the suggested mapping. Because the
    // constructor throws here, no dialog exists for a file whose titles cannot be read.
    m_titles = Import::ReadTitles(path, kind);
    if (!m_titles.ok)
        throw DbError(m_titles.error);
    fillMapping();
}

void TfrmImport::fillMapping()
{
    const auto &fields = ImportColumns::Fields(m_kind);
    tblMap->setRowCount(int(m_titles.titles.size()));
    // One mapping row for each file column, labelled with the sheet column name and the title, or
    // a placeholder when the title is empty.
    for (int c = 0; c < m_titles.titles.size(); ++c) {
        const QString title = m_titles.titles.at(c);
        setCell(tblMap, c, 0,
                QStringLiteral("%1  %2").arg(SheetReader::ColumnName(c),
                                             title.isEmpty() ? QStringLiteral("（无标题）") : title));
        auto *box = new QComboBox(tblMap);
        // Item data -1 means the column is not imported; otherwise it is the field's index, and
        // required fields are marked " *".
        box->addItem(QStringLiteral("（不导入）"), -1);
        for (int f = 0; f < fields.size(); ++f)
            box->addItem(fields.at(f).title + (fields.at(f).required ? QStringLiteral(" *") : QString()), f);
        // Columns beyond the suggested mapping start as not imported. The signal is connected only
        // after the initial choice is made, so filling the table does not count as a change.
        const int f = c < m_titles.mapping.size() ? m_titles.mapping.at(c) : -1;
        box->setCurrentIndex(box->findData(f));
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmImport::optionsChanged);
        tblMap->setCellWidget(c, 1, box);
    }
}

ImportOptions TfrmImport::options(bool dryRun) const
{
    ImportOptions o;
    o.kind = m_kind;
    o.dryRun = dryRun;
    // A missing radio button, for kinds without barcode matching, means matching by code.
    o.key = rbBarcode && rbBarcode->isChecked() ? ImportKey::Barcode : ImportKey::Code;
    o.createMissing = chkCreate && chkCreate->isChecked();
    // The mapping holds one entry per file column, in file order. Each entry is the combo box's
    // data, which relies on fillMapping having put a combo box in every row.
    for (int c = 0; c < tblMap->rowCount(); ++c)
        o.mapping << static_cast<QComboBox *>(tblMap->cellWidget(c, 1))->currentData().toInt();
    // The row count of the last dry run, or 0 before one has run; btnImportClick also uses it as
    // the progress maximum.
    o.total = m_dryRows;
    return o;
}

// Any change of the mapping or the options needs a new dry run before importing.
void TfrmImport::optionsChanged()
{
    btnImport->setEnabled(false);
    lblSummary->setText(QStringLiteral("设置已改变，请重新试导入。"));
}

void TfrmImport::showResult(const ImportResult &r)
{
    // The preview is refilled from the result each time, so rows from an earlier run do not
    // linger.
    tblPreview->setRowCount(int(r.preview.size()));
    for (int i = 0; i < r.preview.size(); ++i)
        for (int c = 0; c < r.preview.at(i).size(); ++c)
            setCell(tblPreview, i, c, r.preview.at(i).at(c));
    tblProblems->setRowCount(int(r.problems.size()));
    for (int i = 0; i < r.problems.size(); ++i) {
        const ImportProblem &p = r.problems.at(i);
        setCell(tblProblems, i, 0, QString::number(p.row));
        setCell(tblProblems, i, 1, p.column);
        setCell(tblProblems, i, 2, p.reason);
        // Warnings are imported anyway. Other problems skip their row, and their reason is shown
        // in red.
        setCell(tblProblems, i, 3, p.warning ? QStringLiteral("照样导入") : QStringLiteral("跳过"));
        if (!p.warning)
            tblProblems->item(i, 2)->setForeground(QColor(0xc0, 0, 0));
    }
    // The tab counts problems left out of the list too. With 100 listed and 20 left out it reads
    // 问题（120）.
    tabs->setTabText(1, QStringLiteral("问题（%1）").arg(r.problems.size() + r.problemsLeftOut));
    // The problems tab is brought forward only when there is something to see.
    if (!r.problems.isEmpty())
        tabs->setCurrentIndex(1);
}

void TfrmImport::btnDryClick()
{
    const ImportOptions o = options(true);
    // The mapping is remembered before the run, so it is kept even when the run fails.
    ImportColumns::RememberMapping(m_kind, m_titles.titles, o.mapping);
    // An empty optional ends the click, with nothing changed here.
    std::optional<ImportResult> r = CoreValue<ImportResult>(this, [&] {
        WaitCursor wait;
        return Import::Run(m_path, o);
    });
    if (!r)
        return;
    // A failed dry run must not leave 导入 available from an earlier successful one.
    if (!r->ok) {
        btnImport->setEnabled(false);
        lblSummary->setText(r->error);
        Msg::Refuse(r->error, this);
        return;
    }
    showResult(*r);
    // Kept for options(), where it becomes o.total, and for the progress bar of the real import.
    m_dryRows = r->rows;
    lblSummary->setText(QStringLiteral("试导入（未保存）：%1。%2")
                            .arg(r->summary(), r->skipped > 0
                                                   ? QStringLiteral("被跳过的行见“问题”，可改好文件后再试导入，"
                                                                    "或按“导入”先导入其余的行。")
                                                   : QStringLiteral("可以按“导入”保存。")));
    // 导入 is enabled only when the dry run would add or update at least one row. A file whose rows
    // are all skipped leaves it disabled.
    btnImport->setEnabled(r->added + r->updated > 0);
}

void TfrmImport::btnImportClick()
{
    ImportOptions o = options(false);
    // qMax(1, …) keeps the range from being 0 to 0 when the dry run counted no rows.
    QProgressDialog progress(QStringLiteral("正在导入%1…").arg(ImportColumns::KindName(m_kind)), QStringLiteral("取消"),
                             0, qMax(1, m_dryRows), this);
    progress.setObjectName(QStringLiteral("dlgProgress"));
    progress.setWindowTitle(QStringLiteral("批量导入"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // done is clamped to the maximum in case the real run reports more rows than the dry run
    // counted. processEvents lets the dialog repaint and lets 取消 be clicked, and the return value
    // tells Import::Run whether to go on.
    o.progress = [&](int done, int) {
        progress.setValue(qMin(done, progress.maximum()));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    std::optional<ImportResult> r = CoreValue<ImportResult>(this, [&] { return Import::Run(m_path, o); });
    // The progress dialog is closed before any message box is shown.
    progress.close();
    if (!r)
        return;
    showResult(*r);
    if (!r->ok) {
        lblSummary->setText(r->error);
        // A cancelled import is reported as information, any other failure as an error.
        if (r->cancelled)
            Msg::Info(r->error, this);
        else
            Msg::Error(r->error, this);
        return;
    }
    // AddImportButtons reads this after exec to decide whether to reload its list.
    m_imported = true;
    btnImport->setEnabled(false);
    QString text = QStringLiteral("导入完成：") + r->summary();
    // The problem list is written next to the source file. If writing it fails, the reason is
    // added to the message, but the import still stands.
    if (!r->problems.isEmpty()) {
        const QString beside = Import::ProblemsPathBeside(m_path);
        QString why;
        if (Import::WriteProblems(*r, beside, &why))
            text += QStringLiteral("\n问题清单已保存到 %1").arg(beside);
        else
            text += QStringLiteral("\n问题清单无法保存(%1)").arg(why);
    }
    lblSummary->setText(text);
    Msg::Info(text, this);
}

void AddImportButtons(QWidget *screen, QHBoxLayout *bar, ImportKind kind, std::function<void()> imported)
{
    QPushButton *tpl = ToolButton(QStringLiteral("生成模板"), "btnTemplate", screen, bar);
    QPushButton *imp = ToolButton(QStringLiteral("批量导入"), "btnImportFile", screen, bar);
    QObject::connect(tpl, &QPushButton::clicked, screen, [screen, kind] {
        // The proposed template sits in the program directory and is named after the kind being
        // imported.
        const QString proposed =
            MyFun::ProgramDir() + QLatin1Char('/') + ImportColumns::KindName(kind) + QStringLiteral("导入模板.xlsx");
        const QString chosen = ChooseXlsxSaveName(screen, proposed, QStringLiteral("保存导入模板"));
        if (chosen.isEmpty())
            return;
        const QString path = XlsxFileName(chosen);
        QString why;
        bool written = false;
        // If CoreCall reports failure the handler stops here; otherwise `written` chooses between
        // the success message and the error with its reason.
        if (!CoreCall(screen, [&] { written = Import::WriteTemplate(kind, path, &why); }))
            return;
        if (written)
            Msg::Info(QStringLiteral("模板已生成：%1\n填好后用“批量导入”导入。").arg(path), screen);
        else
            Msg::Error(QStringLiteral("生成模板失败(%1)").arg(why), screen);
    });
    QObject::connect(imp, &QPushButton::clicked, screen, [screen, kind, imported] {
        // An empty path means the user cancelled the file choice.
        const QString path = s_openAsker ? s_openAsker(screen) : AskSheetOpenName(screen, MyFun::ProgramDir());
        if (path.isEmpty())
            return;
        // d is empty when the dialog could not be created, for example when the file's titles
        // could not be read.
        const auto d = CoreMake<TfrmImport>(screen, screen, kind, path);
        if (!d)
            return;
        d->exec();
        // The callback runs only after rows were stored and only if one was given, inside CoreCall
        // so that its failures are handled there.
        if (d->imported() && imported)
            CoreCall(screen, imported); // the list read again
    });
}
