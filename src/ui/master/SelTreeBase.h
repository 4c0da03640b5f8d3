#pragma once
// The tree pickers (goods and vendor categories, brands, member types): a framed tree and
// "选中(Enter)" / "取消(Esc)". Enter or a double click chooses the selected node.

#include "CategoryData.h"
#include "ModalBase.h"

class CategoryTree;
class QPushButton;

class TfrmSelTreeBase : public TfrmModalBase {
    Q_OBJECT
public:
    CategoryTree *tv = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // "选中(Enter)": returns the node, walks down a category, or does nothing.
    void btnOkClick();

protected:
    TfrmSelTreeBase(QWidget *parent, const QString &caption, const QString &frameCaption);
    // A category tree under "全部类别", its first child selected.
    void fillCategories(CategoryKind kind);
    // Flat (code, name) nodes; nothing selected.
    void fillFlat(const QList<QPair<QString, QString>> &items);
    void setAllowNonLeaf(bool on) { m_allowNonLeaf = on; }
    // Shows the picker modally; true and the chosen code and name copied when chosen.
    bool PickInto(QString *code, QString *name);

    QString m_code, m_name;
    bool FormKeyDown(QKeyEvent *e) override;

private:
    bool m_categories = false;
    CategoryKind m_kind = CategoryKind::Goods;
    bool m_allowNonLeaf = false;
};
