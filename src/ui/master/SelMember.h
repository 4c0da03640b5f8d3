#pragma once
// The member picker "选择会员": search by card number, name or telephone, or browse by
// member type (F2); F3 focuses the list. Members are listed whatever their state.

#include "SelListBase.h"

class TfrmSelMember : public TfrmSelListBase {
    Q_OBJECT
public:
    explicit TfrmSelMember(QWidget *parent = nullptr);

    QString membercode() const { return m_membercode; }
    QString membername() const { return m_membername; }
    QString typeno() const { return m_typeno; }
    QString typeName() const { return m_typename; }
    double score() const { return m_score; } // current points

    CategoryTree *tv = nullptr;

protected:
    PagedSource searchList(const QString &text) override;
    PagedSource nodeList(int page, const QString &code) override;
    void takeResult(const RecordTable &list, int row) override;
    bool FormKeyDown(QKeyEvent *e) override;

private:
    QString m_membercode, m_membername, m_typeno, m_typename;
    double m_score = 0;
};
