#pragma once
// "商品类别": the goods category editor, a page of the main window.

#include "InBase.h"

class CategoryEditor;

class TfrmGoodsType : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmGoodsType(QWidget *parent = nullptr);
    CategoryEditor *editor;
};
