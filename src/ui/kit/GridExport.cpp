#include "GridExport.h"

#include "BusyProgress.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "Messages.h"
#include "MyFun.h"
#include "RecordTable.h"
#include "XlsxSheet.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>
#include <memory>

namespace {
SaveNameAsker s_asker;

// An export of more rows shows its progress.
constexpr int ProgressRows = 2000;

// The file list of the save dialog as a Chinese clerk reads it: Qt's model writes sizes and
// dates in the machine's language and calls a folder "Folder"; here they follow the program.
class ChineseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex at = mapToSource(index);
        const QLocale zh;
        switch (index.column()) {
        case 1:
            return files->isDir(at) ? QString() : zh.formattedDataSize(files->size(at));
        case 2:
            if (files->isDir(at))
                return QStringLiteral("文件夹");
            break;
        case 3:
            return zh.toString(files->lastModified(at), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"),
                                        QStringLiteral("修改日期")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
            return titles.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};
} // namespace

bool WriteGridToXlsx(const DataGrid *grid, const QString &fileName, QString *error, QWidget *parent, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    SheetData data;
    QList<int> cols;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c)) {
            const GridColumn &gc = grid->column(c);
            data.columns.append(
                {gc.title, grid->hasBands() ? gc.band : QString(), gc.width, grid->isNumeric(c), gc.format});
            cols.append(c);
        }
    data.rows = grid->table() ? grid->table()->rows() : 0;
    data.cell = [&](int r, int k) {
        return grid->isNumeric(cols[k]) ? grid->cellValue(r, cols[k]) : QVariant(grid->cellText(r, cols[k]));
    };
    data.footer = grid->hasFooter();
    data.footerValue = [&](int k) { return grid->footerValue(cols[k]); };
    data.footerFormat = [&](int k) { return grid->footerFormat(cols[k]); };
    // A long list shows how far it is, with 取消; a page of it that could not be read stops it.
    std::unique_ptr<BusyProgress> busy;
    if (data.rows > ProgressRows)
        busy = std::make_unique<BusyProgress>(QStringLiteral("正在导出，请稍候..."), data.rows,
                                              parent ? parent : grid->window(), BusyProgress::CanCancel);
    QString unread;
    data.goOn = [&](int done) {
        if (busy) {
            busy->setValue(done);
            if (busy->cancelled()) {
                if (cancelled)
                    *cancelled = true;
                return false;
            }
        }
        unread = grid->table() ? grid->table()->lastFetchError() : QString();
        return unread.isEmpty();
    };
    const bool written = WriteSheetXlsx(data, fileName, error);
    if (grid->table())
        unread = grid->table()->lastFetchError();
    if (written && unread.isEmpty())
        return true;
    if (!unread.isEmpty()) {
        if (written) // its last rows could not be read: the file is not the list
            QFile::remove(fileName);
        if (error)
            *error = QStringLiteral("读取数据失败(") + unread + QLatin1Char(')');
    }
    return false;
}

QString XlsxFileName(const QString &chosen)
{
    // A name ending ".xls" is the clerk's choice too: the workbook is written under it as it is.
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
        chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".xlsx");
}

void SetSaveNameAsker(SaveNameAsker asker)
{
    s_asker = std::move(asker);
}

QString ProposedXlsxName(const QString &title, const QDate &day)
{
    QString name = title.trimmed();
    static const QRegularExpression notInNames(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    name.replace(notInNames, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("导出");
    return name + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
}

QString ListTitle(const QWidget *grid)
{
    for (const QWidget *w = grid; w; w = w->parentWidget()) {
        const QString caption = w->property("caption").toString(); // a page of the main window
        if (!caption.isEmpty())
            return caption;
        if (w->isWindow())
            return w->windowTitle();
    }
    return QString();
}

// Qt's own file dialog rather than the desktop's: it follows the program's language, not the
// machine's, and its list shows dates, sizes and types in the Chinese way.
static QString askFileName(QWidget *parent, const QString &title, const QString &filter, const QString &proposed,
                           bool save)
{
    QFileDialog d(parent, title, QString(), filter);
    d.setObjectName(save ? QStringLiteral("dlgSaveXlsx") : QStringLiteral("dlgOpenSheet"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setLocale(QLocale());
    d.setProxyModel(new ChineseFileList(&d));
    const QFileInfo at(proposed);
    d.setDirectory(save ? at.absolutePath() : proposed);
    if (save)
        d.selectFile(at.fileName());
    // Room for the places on the left and for whole dates.
    d.resize(qMax(d.width(), 760), qMax(d.height(), 460));
    if (auto *details = d.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

QString AskXlsxSaveName(QWidget *parent, const QString &proposed, const QString &title)
{
    return askFileName(parent, title.isEmpty() ? QStringLiteral("导出到 Excel") : title,
                       QStringLiteral("Excel 文件 (*.xlsx)"), proposed, true);
}

QString ChooseXlsxSaveName(QWidget *parent, const QString &proposed, const QString &title)
{
    return s_asker ? s_asker(parent, proposed) : AskXlsxSaveName(parent, proposed, title);
}

QString AskSheetOpenName(QWidget *parent, const QString &folder)
{
    return askFileName(parent, QStringLiteral("选择要导入的文件"),
                       QStringLiteral("电子表格 (*.xlsx *.xls *.csv);;所有文件 (*)"), folder, false);
}

void ExportGridToExcel(DataGrid *grid, QWidget *parent)
{
    if (!grid || !grid->table() || !grid->table()->isOpen())
        return;
    const QString proposed =
        MyFun::ProgramDir() + QLatin1Char('/') + ProposedXlsxName(ListTitle(grid), QDate::currentDate());
    const QString chosen = ChooseXlsxSaveName(parent, proposed);
    if (chosen.isEmpty())
        return;
    const QString path = XlsxFileName(chosen);
    // The save dialog asked about the name as typed; the added extension may name another file.
    if (path != chosen && QFileInfo::exists(path) &&
        !Msg::Ask(QStringLiteral("文件 %1 已存在，是否覆盖？").arg(path), parent))
        return;
    QString why;
    bool cancelled = false;
    const bool written = WriteGridToXlsx(grid, path, &why, parent, &cancelled);
    if (cancelled)
        return; // the clerk stopped it: nothing was written
    if (!written)
        Msg::Error(QStringLiteral("导出失败(") + why + QLatin1Char(')'), parent);
    else
        Msg::Info(QStringLiteral("已导出到 ") + path, parent);
}
