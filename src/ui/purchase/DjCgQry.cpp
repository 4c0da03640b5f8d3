/*
 * Purchase document list: a TfrmDjQuery for Purchase documents, tied to the screen name TfrmDjCg.
 */
#include "DjCgQry.h"

#include "DocumentEditor.h"
#include "ScreenRegistry.h"

TfrmDjCgQry::TfrmDjCgQry(QWidget *parent) : TfrmDjQuery(DocTypes::Purchase, QStringLiteral("TfrmDjCg"), parent) {}

JXC_REGISTER_SCREEN(TfrmDjCgQry);
