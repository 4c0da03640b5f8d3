#include "GridExport.h"

#include "DataGrid.h"
#include "DisplayFormat.h"
#include "Messages.h"
#include "MyFun.h"
#include "RecordTable.h"
#include "XlsxSheet.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
SaveNameAsker s_asker;
} // namespace

bool WriteGridToXlsx(const DataGrid *grid, const QString &fileName, QString *error)
{
    SheetData data;
    QList<int> cols;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c)) {
            const GridColumn &gc = grid->column(c);
            data.columns.append({gc.title, grid->hasBands() ? gc.band : QString(), gc.width, grid->isNumeric(c), gc.format});
            cols.append(c);
        }
    data.rows = grid->table() ? grid->table()->rows() : 0;
    data.cell = [&](int r, int k) {
        return grid->isNumeric(cols[k]) ? grid->cellValue(r, cols[k]) : QVariant(grid->cellText(r, cols[k]));
    };
    data.footer = grid->hasFooter();
    data.footerValue = [&](int k) { return grid->footerValue(cols[k]); };
    data.footerFormat = [&](int k) { return grid->footerFormat(cols[k]); };
    return WriteSheetXlsx(data, fileName, error);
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

void ExportGridToExcel(DataGrid *grid, QWidget *parent)
{
    if (!grid || !grid->table() || !grid->table()->isOpen())
        return;
    const QString dir = MyFun::ProgramDir();
    const QString chosen = s_asker ? s_asker(parent, dir)
                                   : QFileDialog::getSaveFileName(parent, QStringLiteral("导出到 Excel"), dir,
                                                                  QStringLiteral("Excel 文件 (*.xlsx)"));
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
