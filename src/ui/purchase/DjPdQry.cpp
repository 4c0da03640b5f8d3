#include "DjPdQry.h"

#include "DocumentEditor.h"
#include "ScreenRegistry.h"

TfrmDjPdQry::TfrmDjPdQry(QWidget *parent) : TfrmDjQuery(DocTypes::Stocktake, parent) {}

JXC_REGISTER_SCREEN(TfrmDjPdQry);
