#pragma once
// The vendor picker "选择厂商": search by code, name or help code, or browse by category (F2);
// F3 focuses the list.

#include "SelListBase.h"

class TfrmSelSeller : public TfrmSelListBase {
    Q_OBJECT
public:
    explicit TfrmSelSeller(QWidget *parent = nullptr);

    QString sellerno() const { return m_sellerno; }
    QString sellername() const { return m_sellername; }

    // Opens the picker modally with `text` preset; true and the code and name set when chosen.
    static bool Pick(QWidget *parent, const QString &text, QString *code, QString *name);

    CategoryTree *tv = nullptr;

protected:
    PagedSource searchList(const QString &text) override;
    PagedSource nodeList(int page, const QString &code) override;
    void takeResult(const RecordTable &list, int row) override;
    bool FormKeyDown(QKeyEvent *e) override;

private:
    QString m_sellerno, m_sellername;
};
