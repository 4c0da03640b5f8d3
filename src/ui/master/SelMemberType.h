#pragma once
// "请选择会员类型": every member type as a node; any node may be chosen.

#include "SelTreeBase.h"

class TfrmSelMemberType : public TfrmSelTreeBase {
    Q_OBJECT
public:
    explicit TfrmSelMemberType(QWidget *parent = nullptr);
    QString typeno() const { return m_code; }
    QString typeName() const { return m_name; }
    // Opens the picker modally; true and the code and name set when the user chose.
    static bool Pick(QWidget *parent, QString *code, QString *name);
};
