#pragma once
// The purchase receipts' document list ("查询单据").

#include "DjQuery.h"

class TfrmDjCgQry : public TfrmDjQuery {
    Q_OBJECT
public:
    explicit TfrmDjCgQry(QWidget *parent = nullptr);
};
