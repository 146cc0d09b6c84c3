/*
 * Builds the authorization page from a table of label and edit pairs, loads the stored values into
 * it, and copies them back on save. The check box decides which controls are enabled. m_bChanged
 * records any user edit or click made after the first fill.
 */
#include "dialogs/DownloadAuthorizationPage.h"

#include "app/gui/AppIcons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>
#include <tuple>

namespace {

constexpr int IDC_USE = 1010;
constexpr int IDC_USER_LABEL = 1024;
constexpr int IDC_USER = 1012;
constexpr int IDC_PASSWORD_LABEL = 1025;
constexpr int IDC_PASSWORD = 1013;
constexpr qsizetype kNameLimit = 128;
constexpr int kIconSize = 32;

} // namespace

void CDownloadAuthorizationPage::CreateControls()
{
    auto* layout = new QGridLayout(this);
    m_pUse = new QCheckBox(QStringLiteral("使用授权(&A)"), this);
    m_pUse->setObjectName(ctrlName(IDC_USE));
    layout->addWidget(m_pUse, 0, 0, 1, 3);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon(IDI_AUTHORIZATION).pixmap(kIconSize));
    // The icon spans the two name rows in column 0.
    layout->addWidget(icon, 1, 0, 2, 1, Qt::AlignTop);
    // One entry per row: the ids, the label text and the members that receive the new widgets, so
    // both rows are built the same way.
    const std::tuple<int, const char*, int, QLabel**, QLineEdit**> fields[] = {
        {IDC_USER_LABEL, "用户名(&U)：", IDC_USER, &m_pUserLabel, &m_pUser},
        {IDC_PASSWORD_LABEL, "密码(&P)：", IDC_PASSWORD, &m_pPasswordLabel, &m_pPassword}};
    int row = 1;
    for (const auto& [labelId, text, editId, labelMember, editMember] : fields) {
        auto* label = *labelMember = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(ctrlName(labelId));
        auto* edit = *editMember = new QLineEdit(this);
        edit->setObjectName(ctrlName(editId));
        // The buddy makes the label's mnemonic move the focus to its edit.
        label->setBuddy(edit);
        layout->addWidget(label, row, 1);
        layout->addWidget(edit, row, 2);
        ++row;
    }
    m_pPassword->setEchoMode(QLineEdit::Password);
    // The stretch row below the fields keeps them at the top, and the stretch on column 2 widens
    // the edits.
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(2, 1);

    // clicked, unlike toggled, comes only from the user, so OnInitDialog calls OnUseAuthorization
    // itself to set the enabled state.
    connect(m_pUse, &QCheckBox::clicked, this, &CDownloadAuthorizationPage::OnUseAuthorization);
    for (QLineEdit* edit : {m_pUser, m_pPassword})
        connect(edit, &QLineEdit::textChanged, this, [this] { m_bChanged = true; });
}

bool CDownloadAuthorizationPage::OnInitDialog()
{
    m_pUse->setChecked(m_bUseAuthorization);
    m_pUser->setText(m_strUserName);
    m_pPassword->setText(m_strPassword);
    OnUseAuthorization();
    // setText and OnUseAuthorization above both set the flag; clearing it last means only later
    // user changes count.
    m_bChanged = false;
    return true;
}

void CDownloadAuthorizationPage::OnUseAuthorization()
{
    const bool use = m_pUse->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_pUserLabel, m_pUser, m_pPasswordLabel, m_pPassword})
        control->setEnabled(use);
    m_bChanged = true;
}

bool CDownloadAuthorizationPage::SaveData()
{
    // The flag is stored before the checks, so it is kept even when a name is refused.
    m_bUseAuthorization = m_pUse->isChecked();
    if (m_bUseAuthorization) {
        // Both lengths are checked before either is copied, so a refused password also leaves the
        // stored user name unchanged.
        if (!CheckTextLength(m_pUser, kNameLimit, AuthorizationTabIndex())
            || !CheckTextLength(m_pPassword, kNameLimit, AuthorizationTabIndex()))
            return false;
        m_strUserName = m_pUser->text();
        m_strPassword = m_pPassword->text();
    }
    return true;
}
