#pragma once
// 关于...: the program's name, edition and version with its picture.

#include "ModalBase.h"

class TfrmAbout : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};
