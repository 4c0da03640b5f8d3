#pragma once
// "请选择厂商类别": a category picker that walks down to a leaf unless non-leaf choices are allowed.

#include "SelTreeBase.h"

class TfrmSelSellerType : public TfrmSelTreeBase {
    Q_OBJECT
public:
    explicit TfrmSelSellerType(QWidget *parent = nullptr);
    using TfrmSelTreeBase::setAllowNonLeaf;
    QString typeno() const { return m_code; }
    QString typeName() const { return m_name; }
    // Opens the picker modally; true and the code and name set when the user chose.
    static bool Pick(QWidget *parent, bool allowNonLeaf, QString *code, QString *name);
};
