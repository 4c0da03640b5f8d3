#include "DjCgQry.h"

#include "DocumentEditor.h"
#include "ScreenRegistry.h"

TfrmDjCgQry::TfrmDjCgQry(QWidget *parent) : TfrmDjQuery(DocTypes::Purchase, parent) {}

JXC_REGISTER_SCREEN(TfrmDjCgQry);
