#pragma once
// "请选择品牌": every brand as a node; any node may be chosen.

#include "SelTreeBase.h"

class TfrmSelBrand : public TfrmSelTreeBase {
    Q_OBJECT
public:
    explicit TfrmSelBrand(QWidget *parent = nullptr);
    QString brandno() const { return m_code; }
    QString brandName() const { return m_name; }
    // Opens the picker modally; true and the code and name set when the user chose.
    static bool Pick(QWidget *parent, QString *code, QString *name);
};
