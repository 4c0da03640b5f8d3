#pragma once
// The purchase receipt page ("进货单").

#include "DjEditor.h"

class TfrmDjCg : public TfrmDjEditor {
    Q_OBJECT
public:
    explicit TfrmDjCg(QWidget *parent = nullptr);

protected:
    qint64 chooseDocument() override;
};
