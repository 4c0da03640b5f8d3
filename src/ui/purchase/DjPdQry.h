#pragma once
// The stocktakes' document list ("查询单据"): no vendor.

#include "DjQuery.h"

class TfrmDjPdQry : public TfrmDjQuery {
    Q_OBJECT
public:
    explicit TfrmDjPdQry(QWidget *parent = nullptr);
};
