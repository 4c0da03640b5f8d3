#pragma once
// "角色权限设置": the navigation entries ("菜单权限") and the function buttons ("附加权限")
// each operator may use. Nothing is stored until "保存".

#include "InBase.h"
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

    QComboBox *cboName;
    QPushButton *btnSelect, *btnEmpty, *btnSave;
    QTabWidget *pages;
    QListWidget *list, *list2;

private:
    void LoadMenuList();
    void LoadFuncList();
    void showRights();
    void tickAll(bool on);

    QList<RoleRights::MenuItem> FMenuRows;
    QList<RoleRights::FuncItem> FFuncRows;
};
