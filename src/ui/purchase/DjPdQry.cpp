/*
 * Stocktake document list: the shared query dialog for the stocktake type, which opens a chosen
 * document on the TfrmDjPd page.
 */
#include "DjPdQry.h"

#include "DocumentEditor.h"
#include "ScreenRegistry.h"

TfrmDjPdQry::TfrmDjPdQry(QWidget *parent) : TfrmDjQuery(DocTypes::Stocktake, QStringLiteral("TfrmDjPd"), parent) {}

JXC_REGISTER_SCREEN(TfrmDjPdQry);
