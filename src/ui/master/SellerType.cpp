/*
 * Builds the vendor category window: a CategoryEditor for seller categories fills the dialog, its
 * exit request closes the dialog, and Enter moves the focus on.
 */
#include "SellerType.h"

#include "CategoryEditor.h"
#include "KeyPreview.h"
#include "ScreenRegistry.h"

#include <QVBoxLayout>

JXC_REGISTER_SCREEN(TfrmSellerType);

TfrmSellerType::TfrmSellerType(QWidget *parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmSellerType"));
    setWindowTitle(QStringLiteral("厂商类别"));
    editor = new CategoryEditor(CategoryKind::Seller, true, this);
    auto *v = new QVBoxLayout(this);
    v->addWidget(editor);
    connect(editor, &CategoryEditor::exitRequested, this, &QDialog::close);
    keyPreview()->setEnterMovesOn(true);
}
