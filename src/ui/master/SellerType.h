#pragma once
// "厂商类别": the vendor category editor, a window opened by the vendor screen.

#include "ModalBase.h"

class CategoryEditor;

class TfrmSellerType : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSellerType(QWidget *parent = nullptr);
    CategoryEditor *editor;
};
