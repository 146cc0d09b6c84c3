/*
 * Builds the modal About box on one grid: a logo, plain-text product, version and rights lines, a
 * terms link, a contact link and an OK button. Both link labels report clicks through
 * linkActivated, and each handler acts only on the one href its label was built with.
 */
#include "dialogs/AboutDialog.h"

#include "app/AppVersion.h"
#include "app/gui/AppBitmaps.h"
#include "app/gui/Prompts.h"
#include "dialogs/TermsOfUseDialog.h"
#include "dialogs/LinkLabel.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

QLabel* TextLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text, so characters in the product name are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A label whose links the box handles itself, by mouse or keyboard.
QLabel* LinkLabel(const QString& html, const char* name, QWidget* parent)
{
    auto* label = new CLinkLabel(html, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    const QString product = AppTitle();
    setWindowTitle(QStringLiteral("关于 ") + product);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(AppBitmap(IDB_ABOUT_LOGO));
    logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QLabel* licence = LinkLabel(QStringLiteral("本程序可免费使用，详见<a href=\"%1\">使用条款</a>。")
                                    .arg(QLatin1String(kTermsHref)),
                                kLicenceName, this);
    QLabel* contact = LinkLabel(QStringLiteral("<a href=\"%1\">联系我们</a>").arg(QLatin1String(kContactUrl)),
                                kContactName, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setFocus(Qt::OtherFocusReason); // Enter closes the box; Tab reaches the links

    auto* grid = new QGridLayout(this);
    // The logo spans rows 0 to 4 of column 0; row 4 stays empty and stretches, pushing the contact
    // link and the buttons, which share row 5, to the bottom.
    grid->addWidget(logo, 0, 0, 5, 1, Qt::AlignTop);
    grid->addWidget(TextLabel(product, kProductName, this), 0, 1);
    grid->addWidget(TextLabel(QStringLiteral("版本: ") + QLatin1String(kAppVersion), kVersionName, this),
                    1, 1);
    grid->addWidget(TextLabel(QStringLiteral("版权所有 © 2026 Vandrel 的作者们。"), kRightsName, this),
                    2, 1);
    grid->addWidget(licence, 3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(contact, 5, 0, 1, 2);
    grid->addWidget(buttons, 5, 1, Qt::AlignRight);

    // Activations come through the link labels by mouse or keyboard, and the OK button's accepted
    // signal closes the box with accept.
    connect(licence, &QLabel::linkActivated, this, &CAboutDialog::OnLicenceLink);
    connect(contact, &QLabel::linkActivated, this, &CAboutDialog::OnContactLink);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void CAboutDialog::OnLicenceLink(const QString& href)
{
    // Any other href is ignored; the terms open in a modal dialog parented to this box, and the
    // call returns when it closes.
    if (href != QLatin1String(kTermsHref))
        return;
    CTermsOfUseDialog terms(this);
    terms.exec();
}

void CAboutDialog::OnContactLink(const QString& href)
{
    // Only the contact URL itself is passed to the desktop's handler.
    if (href == QLatin1String(kContactUrl))
        QDesktopServices::openUrl(QUrl(href));
}
