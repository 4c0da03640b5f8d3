#pragma once
// Which columns of a list are shown, kept per screen in jxct.ini: section = the screen's
// name ("KcQry", "LsspSum", ...), key "col" + the column's position, 1 shown / 0 hidden,
// 1 when missing. TfrmSetup ("项目显示设置") ticks them on and off; every click applies to
// the list at once and is stored, there is no OK button; Esc closes it.
//
//   LoadColumnSettings("KcQry", grid);          // when the screen is created
//   TfrmSetup::Run("KcQry", grid, this);        // "设置显示项目"

#include <QDialog>

class DataGrid;
class QListWidget;
class QListWidgetItem;

// Applies the stored visibility to every column of the grid.
void LoadColumnSettings(const QString &section, DataGrid *grid);

// The list's context menu: "设置显示项目" (only when a section is given) and "导出到 Excel".
// The actions are named N1 and Excel1.
void InstallListMenu(DataGrid *grid, const QString &section);

class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget *parent = nullptr);
    void setSection(const QString &section) { m_section = section; }
    void setGrid(DataGrid *grid) { m_grid = grid; }
    QListWidget *list() const { return m_list; }

    // Creates the dialog for the section and grid, shows it modally and destroys it.
    static void Run(const QString &section, DataGrid *grid, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override; // FormShow: fill the list from the settings

private:
    void listClick();
    QString m_section;
    DataGrid *m_grid = nullptr;
    QListWidget *m_list;
    bool m_filling = false;
};
