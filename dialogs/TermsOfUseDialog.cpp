/*
 * Builds the terms-of-use dialog: a read-only text area filled from text compiled into the
 * program, and a single OK button that accepts the dialog.
 */
#include "dialogs/TermsOfUseDialog.h"

#include "app/gui/UIFont.h"
#include "dialogs/ReadOnlyField.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

extern const char kTermsOfUseText[]; // generated from resources/TermsOfUse.txt

namespace {

constexpr QSize kDialogUnits(309, 177);

} // namespace

CTermsOfUseDialog::CTermsOfUseDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TermsOfUseDialog"));
    setWindowTitle(QStringLiteral("使用条款"));
    // The size is given in dialog units and converted to pixels from this dialog's font, so the
    // dialog grows with the font.
    resize(DialogUnitsToPixels(kDialogUnits, font()));
    auto* text = new QPlainTextEdit(Text(), this);
    text->setObjectName(QLatin1String(kTextName));
    MakeReadOnlyField(text);
    // Click-only focus keeps the text out of the tab chain, so the OK button focused below keeps
    // the focus when the dialog opens.
    text->setFocusPolicy(Qt::ClickFocus);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

QString CTermsOfUseDialog::Text()
{
    // The built-in text is decoded as UTF-8.
    return QString::fromUtf8(kTermsOfUseText);
}
