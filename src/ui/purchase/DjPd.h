#pragma once
// The stocktake page ("盘点单"): the receipt's screen without a vendor.

#include "DjEditor.h"

class TfrmDjPd : public TfrmDjEditor {
    Q_OBJECT
public:
    explicit TfrmDjPd(QWidget *parent = nullptr);

protected:
    qint64 chooseDocument() override;
};
