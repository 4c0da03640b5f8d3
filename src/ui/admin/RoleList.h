#pragma once
// "角色权限设置": the navigation entries ("菜单权限") and the function buttons ("附加权限")
// each operator may use. Nothing is stored until "保存"; ticks changed and not saved are asked
// about ("数据已修改，是否保存？") before another operator is shown or the page closes.

#include "InBase.h"
#include "RecordEdit.h"
#include "RoleRights.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

class TfrmRoleList : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmRoleList(QWidget *parent = nullptr);

    void cboNameChange();
    void btnSelectClick();
    void btnEmptyClick();
    void btnSaveClick();

    // The chosen operator's code; empty when there is none.
    QString chosenCode() const;

    bool CanClosePage() override;

    QComboBox *cboName;
    QPushButton *btnSelect, *btnEmpty, *btnSave;
    QTabWidget *pages;
    QListWidget *list, *list2;

private:
    void LoadMenuList();
    void LoadFuncList();
    void showRights();
    void tickAll(bool on);
    QVariantList ticks() const; // every tick of both lists, in order
    bool saveRights(const QString &code);
    bool mayLeave(const QString &code); // the shown operator's unsaved ticks asked about

    RecordEdit m_edit; // the ticks as loaded, to tell a change
    int m_shown = -1;  // the operator whose ticks show

    QList<RoleRights::MenuItem> FMenuRows;
    QList<RoleRights::FuncItem> FFuncRows;
};
