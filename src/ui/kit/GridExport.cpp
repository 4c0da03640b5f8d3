#include "GridExport.h"

#include "DataGrid.h"
#include "DisplayFormat.h"
#include "Messages.h"
#include "MyFun.h"
#include "RecordTable.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>
#include <xlsxwriter.h>

namespace {
SaveNameAsker s_asker;

// The spreadsheet number format of a column format, or empty for "General" (the value is
// then rounded to the format's decimals instead).
QString sheetFormat(const QString &fmt)
{
    if (fmt.isEmpty() || DisplayFormat::MaxDecimals(fmt) != DisplayFormat::MinDecimals(fmt))
        return QString();
    return fmt;
}

double sheetNumber(double v, const QString &fmt)
{
    return fmt.isEmpty() ? v : MyFun::RoundMoney(DisplayFormat::MaxDecimals(fmt), v);
}

class Sheet {
public:
    explicit Sheet(const QString &path) : m_path(path.toUtf8()) { m_book = workbook_new(m_path.constData()); }
    ~Sheet()
    {
        if (m_book)
            workbook_close(m_book);
    }
    bool ok() const { return m_book; }
    lxw_worksheet *addSheet() { return workbook_add_worksheet(m_book, nullptr); }
    lxw_format *format(const QString &num, bool bold)
    {
        const QString key = num + (bold ? QStringLiteral("|b") : QString());
        if (lxw_format *f = m_formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_book);
        if (!num.isEmpty())
            format_set_num_format(f, num.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        m_formats.insert(key, f);
        return f;
    }
    lxw_error close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }

private:
    QByteArray m_path;
    lxw_workbook *m_book = nullptr;
    QHash<QString, lxw_format *> m_formats;
};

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
        case 1: return files->isDir(at) ? QString() : zh.formattedDataSize(files->size(at));
        case 2:
            if (files->isDir(at))
                return QStringLiteral("文件夹");
            break;
        case 3: return zh.toString(files->lastModified(at), QLocale::ShortFormat);
        default: break;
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

void writeText(lxw_worksheet *ws, int row, int col, const QString &text, lxw_format *f)
{
    if (!text.isEmpty())
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.left(32767).toUtf8().constData(), f);
}
} // namespace

bool WriteGridToXlsx(const DataGrid *grid, const QString &fileName, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    Sheet book(fileName);
    if (!book.ok())
        return fail(QStringLiteral("无法创建文件 %1").arg(fileName));
    lxw_worksheet *ws = book.addSheet();
    lxw_format *bold = book.format(QString(), true);

    QList<int> cols;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c))
            cols.append(c);

    // Titles: with bands, a band row above the titles; columns without a band span both.
    const bool bands = grid->hasBands();
    const int titleRow = bands ? 1 : 0;
    for (int k = 0; k < cols.size(); ++k) {
        const GridColumn &gc = grid->column(cols[k]);
        worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), qMax(4.0, gc.width / 7.0), nullptr);
        if (!bands) {
            writeText(ws, 0, k, gc.title, bold);
        } else if (gc.band.isEmpty()) {
            worksheet_merge_range(ws, 0, lxw_col_t(k), 1, lxw_col_t(k), gc.title.toUtf8().constData(), bold);
        } else {
            int last = k;
            while (last + 1 < cols.size() && grid->column(cols[last + 1]).band == gc.band)
                ++last;
            if (last > k)
                worksheet_merge_range(ws, 0, lxw_col_t(k), 0, lxw_col_t(last), gc.band.toUtf8().constData(), bold);
            else
                writeText(ws, 0, k, gc.band, bold);
            for (int j = k; j <= last; ++j)
                writeText(ws, 1, j, grid->column(cols[j]).title, bold);
            k = last;
        }
    }

    const RecordTable *table = grid->table();
    const int rows = table ? table->rows() : 0;
    QList<lxw_format *> cellFormats;
    for (int c : cols)
        cellFormats.append(grid->isNumeric(c) ? book.format(sheetFormat(grid->column(c).format), false) : nullptr);
    for (int r = 0; r < rows; ++r) {
        const int sheetRow = titleRow + 1 + r;
        for (int k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            if (grid->isNumeric(c)) {
                const QVariant v = grid->cellValue(r, c);
                if (!v.isNull())
                    worksheet_write_number(ws, lxw_row_t(sheetRow), lxw_col_t(k),
                                           sheetNumber(v.toDouble(), grid->column(c).format), cellFormats[k]);
            } else {
                writeText(ws, sheetRow, k, grid->cellText(r, c), nullptr);
            }
        }
    }

    if (grid->hasFooter()) {
        const int footRow = titleRow + 1 + rows;
        for (int k = 0; k < cols.size(); ++k) {
            const QVariant v = grid->footerValue(cols[k]);
            if (v.typeId() == QMetaType::Double) {
                const QString fmt = grid->footerFormat(cols[k]);
                worksheet_write_number(ws, lxw_row_t(footRow), lxw_col_t(k), sheetNumber(v.toDouble(), fmt),
                                       book.format(sheetFormat(fmt), true));
            } else {
                writeText(ws, footRow, k, v.toString(), bold);
            }
        }
    }

    const lxw_error e = book.close();
    if (e == LXW_NO_ERROR)
        return true;
    if (e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE)
        return fail(QStringLiteral("无法写入文件 %1，请检查文件夹是否存在、是否可以写入，以及文件是否正被其它程序打开")
                        .arg(fileName));
    return fail(QStringLiteral("写入文件 %1 出错：%2").arg(fileName, QString::fromUtf8(lxw_strerror(e))));
}

QString XlsxFileName(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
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

QString AskXlsxSaveName(QWidget *parent, const QString &proposed)
{
    // Qt's own dialog rather than the desktop's: it follows the program's language, not the
    // machine's, and its list shows dates, sizes and types in the Chinese way.
    QFileDialog d(parent, QStringLiteral("导出到 Excel"), QString(), QStringLiteral("Excel 文件 (*.xlsx)"));
    d.setObjectName(QStringLiteral("dlgSaveXlsx"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setLocale(QLocale());
    d.setProxyModel(new ChineseFileList(&d));
    const QFileInfo at(proposed);
    d.setDirectory(at.absolutePath());
    d.selectFile(at.fileName());
    // Room for the places on the left and for whole dates.
    d.resize(qMax(d.width(), 760), qMax(d.height(), 460));
    if (auto *details = d.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

void ExportGridToExcel(DataGrid *grid, QWidget *parent)
{
    if (!grid || !grid->table() || !grid->table()->isOpen())
        return;
    const QString proposed = MyFun::ProgramDir() + QLatin1Char('/')
                             + ProposedXlsxName(ListTitle(grid), QDate::currentDate());
    const QString chosen = s_asker ? s_asker(parent, proposed) : AskXlsxSaveName(parent, proposed);
    if (chosen.isEmpty())
        return;
    const QString path = XlsxFileName(chosen);
    // The save dialog asked about the name as typed; the added extension may name another file.
    if (path != chosen && QFileInfo::exists(path) && !Msg::Ask(QStringLiteral("文件 %1 已存在，是否覆盖？").arg(path), parent))
        return;
    QString why;
    if (!WriteGridToXlsx(grid, path, &why))
        Msg::Error(QStringLiteral("导出失败(") + why + QLatin1Char(')'), parent);
    else
        Msg::Info(QStringLiteral("已导出到 ") + path, parent);
}
