/*
 * Gives page screens the shared font and sends previewed keys to FormKeyDown.
 */
#include "InBase.h"

#include "KeyPreview.h"
#include "ScreenLook.h"

TfrmInBase::TfrmInBase(QWidget *parent) : QWidget(parent), m_keys(new KeyPreview(this))
{
    setFont(ScreenFont());
    m_keys->setHandler([this](QKeyEvent *e) { return FormKeyDown(e); });
}
