/*
 * Builds the add-download dialog on top of the shared download dialog and ties it to the
 * process-wide g_rememberedAddSettings. When remembering is on, the constructor copies the
 * remembered values into the general, authorization, connection and more pages. CreateButtons adds
 * the remember box and the two confirm buttons, and both buttons go through Confirm. Confirm
 * records the box's state, lets the pages validate, copies the pages' values back when remembering
 * is on, and closes with the button's result. The close box closes with ResultCancel.
 */
#include "dialogs/AddDownloadDialog.h"

#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadConnectionPage.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/RememberedAddSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Passed to ctrlName and AddButton, which turn them into the controls' object names.
constexpr int IDC_REMEMBER = 1130;
constexpr int IDC_LATER = 1001;
constexpr int IDC_START = 1000;

// The dialog's width: this share of the screen's, at most kMaxWidth, and never
// less than its layout needs.
constexpr int kScreenShareNumerator = 2;
constexpr int kScreenShareDenominator = 5;
// With a 1920-pixel available width the share is 1920 * 2 / 5 = 768, which is capped to 640. With
// a 1280-pixel width it is 512, and the layout's hints may still widen that.
constexpr int kMaxWidth = 640;

} // namespace

CAddDownloadDialog::CAddDownloadDialog(QWidget* parent) : CDownloadDialog(DialogTypeAdd, nullptr, parent)
{
    ShowInTaskBar();
    const RememberedAddSettings& remembered = g_rememberedAddSettings;
    // With remembering off, every page keeps its own initial values. With it on, the fields are
    // set before OnInitDialog, where the general page copies its fields into its controls.
    if (!remembered.m_bRemember)
        return;
    m_pAddGeneralPage->m_strLocation = remembered.m_strLocation;
    m_pAddGeneralPage->m_strDescription = remembered.m_strDescription;
    m_pAddGeneralPage->m_bGetInfo = remembered.m_bGetInfo;
    m_pAuthorizationPage->m_bUseAuthorization = remembered.m_bUseAuthorization;
    m_pAuthorizationPage->m_strUserName = remembered.m_strUserName;
    m_pAuthorizationPage->m_strPassword = remembered.m_strPassword;
    m_pConnectionPage->m_nAccessType = remembered.m_nAccessType;
    m_pMorePage->m_strReferer = remembered.m_strReferer;
}

void CAddDownloadDialog::CreateButtons(QHBoxLayout* row)
{
    m_pRemember = new QCheckBox(QStringLiteral("记住设置/快速添加拖放链接(&R)"), this);
    m_pRemember->setObjectName(ctrlName(IDC_REMEMBER));
    row->addWidget(m_pRemember);
    row->addStretch();
    // The buttons are added after the stretch, so they sit at the row's right and the remember box
    // at its left.
    QPushButton* later = m_pLater = AddButton(row, IDC_LATER, QStringLiteral("稍后下载(&T)"));
    later->setIcon(m_bmpPause);
    QPushButton* start = m_pStartDownload = AddButton(row, IDC_START, QStringLiteral("开始下载(&S)"));
    start->setIcon(m_bmpStart);
    // As the default button, Start is the one Enter triggers.
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, [this] { Confirm(ResultStart); });
    connect(later, &QPushButton::clicked, this, [this] { Confirm(ResultLater); });
}

void CAddDownloadDialog::OnInitDialog()
{
    CDownloadDialog::OnInitDialog();
    // m_pRemember exists only once CreateButtons has run, and it shows the stored flag as it is
    // now.
    m_pRemember->setChecked(g_rememberedAddSettings.m_bRemember);
    FitWidthToScreen();
}

void CAddDownloadDialog::FitWidthToScreen()
{
    const QRect available = screen()->availableGeometry();
    const int share = std::min(kMaxWidth, available.width() * kScreenShareNumerator / kScreenShareDenominator);
    const QSize hint = sizeHint();
    // The widest of the screen share, the size hint and the minimum size hint wins, so a narrow
    // screen never squeezes the layout below its minimum. The height stays at the hint's.
    resize(std::max({share, hint.width(), minimumSizeHint().width()}), hint.height());
}

bool CAddDownloadDialog::IsRememberChecked() const
{
    // Reads as false while the box has not been made yet.
    return m_pRemember && m_pRemember->isChecked();
}

void CAddDownloadDialog::Confirm(DownloadDialogResult result)
{
    // Taken before the check, so a refused start has already changed it.
    g_rememberedAddSettings.m_bRemember = IsRememberChecked();
    // If a page refuses its values, the dialog stays open: nothing is copied and no result is set.
    if (!ValidatePages())
        return;
    // The values are copied only after validation succeeds, so the next dialog starts from
    // accepted values.
    if (g_rememberedAddSettings.m_bRemember)
        RememberSettings();
    CloseDialog(result);
}

void CAddDownloadDialog::RememberSettings() const
{
    RememberedAddSettings& remembered = g_rememberedAddSettings;
    remembered.m_strLocation = m_pAddGeneralPage->m_strLocation;
    remembered.m_strDescription = m_pAddGeneralPage->m_strDescription;
    remembered.m_bGetInfo = m_pAddGeneralPage->m_bGetInfo;
    remembered.m_bUseAuthorization = m_pAuthorizationPage->m_bUseAuthorization;
    remembered.m_strUserName = m_pAuthorizationPage->m_strUserName;
    remembered.m_strPassword = m_pAuthorizationPage->m_strPassword;
    remembered.m_nAccessType = m_pConnectionPage->m_nAccessType;
    remembered.m_strReferer = m_pMorePage->m_strReferer;
}

void CAddDownloadDialog::closeEvent(QCloseEvent* event)
{
    // The event is always accepted; the dialog then closes itself with ResultCancel.
    event->accept();
    // IsClosed skips a dialog that Confirm has already closed, so the flag Confirm set stands. A
    // checked box leaves remembering as it was and never turns it on.
    if (!IsClosed() && !IsRememberChecked())
        g_rememberedAddSettings.m_bRemember = false;
    CloseDialog(ResultCancel);
}
