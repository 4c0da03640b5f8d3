/*
 * Keeps each grid's column visibility in the ini file and lets the user change it.
 * LoadColumnSettings applies the stored flags when a screen starts, and InstallListMenu adds the
 * context actions that open TfrmSetup or export the grid. Each time TfrmSetup is shown, it fills
 * its check list from the same keys. On any tick change it pushes every tick to the grid and back
 * to the file, so grid, list and file stay matched by column position.
 */
#include "Setup.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "IniFile.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

// Keys go by position, "col0", "col1" and so on. Inserting or moving a column in a grid's
// definition therefore changes which stored flag that column reads.
static QString columnKey(int col)
{
    return QStringLiteral("col") + QString::number(col);
}

void LoadColumnSettings(const QString &section, DataGrid *grid)
{
    // A missing key reads as 1, so a column stays shown until it has been hidden once. Any stored
    // value other than 1 hides it.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnVisible(c, ReadIniInt(section, columnKey(c), 1) == 1);
}

void InstallListMenu(DataGrid *grid, const QString &section)
{
    // With ActionsContextMenu, the grid's right-click menu holds exactly the actions added below,
    // in the order they are added.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (!section.isEmpty()) {
        auto *setup = new QAction(QStringLiteral("设置显示项目"), grid);
        setup->setObjectName(QStringLiteral("N1"));
        // The section is captured by value and the grid is the context object, so the connection
        // ends when the grid is destroyed.
        QObject::connect(setup, &QAction::triggered, grid, [grid, section] { TfrmSetup::Run(section, grid, grid); });
        grid->addAction(setup);
    }
    auto *excel = new QAction(QStringLiteral("导出到 Excel"), grid);
    excel->setObjectName(QStringLiteral("Excel1"));
    QObject::connect(excel, &QAction::triggered, grid, [grid] { ExportGridToExcel(grid, grid); });
    grid->addAction(excel);
}

TfrmSetup::TfrmSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("项目显示设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *group = new QGroupBox(QStringLiteral("项目列表"), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("list"));
    // Two columns of ticks in blue bold text.
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setGridSize(QSize(150, fontMetrics().height() + 10));
    QFont f = m_list->font();
    f.setBold(true);
    m_list->setFont(f);
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    m_list->setPalette(pal);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(m_list);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    resize(380, 300);
    // itemChanged also fires while showEvent fills the list, and m_filling keeps listClick from
    // acting on those signals.
    connect(m_list, &QListWidget::itemChanged, this, &TfrmSetup::listClick);
}

void TfrmSetup::Run(const QString &section, DataGrid *grid, QWidget *parent)
{
    // The dialog lives on the stack, so it is destroyed as soon as exec returns.
    TfrmSetup dlg(parent);
    dlg.setSection(section);
    dlg.setGrid(grid);
    dlg.exec();
}

void TfrmSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is rebuilt on every show, from the stored settings rather than from the grid's
    // current visibility.
    m_filling = true;
    m_list->clear();
    if (m_grid) {
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            // Under a two-level title the lower one alone repeats ("数量" under 期初, 入库, ...):
            // "期初-数量", as the exported titles read.
            const GridColumn &gc = m_grid->column(c);
            const QString text = gc.band.isEmpty() ? gc.title : gc.band + QLatin1Char('-') + gc.title;
            auto *item = new QListWidgetItem(text, m_list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const bool shown = ReadIniInt(m_section, columnKey(c), 1) == 1;
            item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
}

// Any tick changed: every column follows its tick, and every tick is stored.
void TfrmSetup::listClick()
{
    // Nothing is applied while the list is being filled or when no grid was set.
    if (m_filling || !m_grid)
        return;
    // Ticks and columns are matched by index, and the loop stops at the shorter of the two. One
    // click rewrites the keys of all columns, not only the one that changed.
    for (int i = 0; i < m_list->count() && i < m_grid->columnCount(); ++i) {
        const bool shown = m_list->item(i)->checkState() == Qt::Checked;
        m_grid->setColumnVisible(i, shown);
        WriteIniInt(m_section, columnKey(i), shown ? 1 : 0);
    }
}
