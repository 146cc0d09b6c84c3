/*
 * Hosts the download property sheet in one of three forms: adding a download, a single download's
 * properties, or a group's properties. The constructor makes the page objects and copies the
 * download's request options into them; Create or DoModal then builds the tab sheet and buttons,
 * once. Validation saves each created page with the active page first, and ApplyToItem writes the
 * pages' values back to the download. RefreshFromItem updates the status and buttons on each tick,
 * and CloseDialog ends the dialog once, modal or not, and announces it.
 */
#include "dialogs/DownloadDialog.h"

#include "app/gui/AppBitmaps.h"
#include "app/gui/AppIcons.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadConnectionPage.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/DownloadStatusPage.h"
#include "dialogs/FixedDownloadGeneralPage.h"
#include "dialogs/GroupDownloadGeneralPage.h"
#include "dialogs/TabSheet.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/QueueTerms.h"
#include "platform/StringTable.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int IDC_TAB = 1168;
constexpr int IDB_START = 328;
constexpr int IDB_PAUSE = 326;

// Template, title and icon of each type.
struct TypeLook
{
    int templateId;
    const char* title;
    int icon;
};
// The constructor and OnInitDialog index this directly by the dialog type, so the rows follow the
// order of the type values.
constexpr TypeLook kLooks[] = {
    {310, "添加新的下载", IDI_ADD_DOWNLOAD},
    {311, "下载属性", IDI_DOWNLOAD_PROPERTIES},
    {334, "下载群组属性", IDI_DOWNLOAD_PROPERTIES},
};

} // namespace

CDownloadDialog::CDownloadDialog(DownloadDialogType type, CDownloadItem* item, QWidget* parent)
    : QDialog(parent), m_nType(type), m_pItem(item)
{
    const TypeLook& look = kLooks[type];
    setObjectName(QStringLiteral("dlg") + QString::number(look.templateId));
    setWindowTitle(QString::fromUtf8(look.title));
    // The add dialog is placed by the main window, cascaded on the screen.
    if (type != DialogTypeAdd)
        new CDialogPlacement(this);
    // The pages are made and filled before any of the dialog's widgets exist; each page's controls
    // come only when its tab is first shown.
    CreatePages();
    m_bmpStart = AppBitmap(IDB_START);
    m_bmpPause = AppBitmap(IDB_PAUSE);
}

CDownloadDialog::~CDownloadDialog()
{
    // Before the widgets go: a page that was shown is a child of a tab.
    delete m_pStatusPage;
    delete m_pAddGeneralPage;
    delete m_pFixedGeneralPage;
    delete m_pGroupGeneralPage;
    delete m_pAuthorizationPage;
    delete m_pConnectionPage;
    delete m_pMorePage;
}

void CDownloadDialog::CreatePages()
{
    // Without an item or a downloader, the pages keep their default values.
    CHttpDownloader* download = m_pItem ? m_pItem->m_pDownloader : nullptr;
    switch (m_nType) {
    case DialogTypeAdd:
        m_pAddGeneralPage = new CAddDownloadGeneralPage(this);
        break;
    case DialogTypeFixed:
        m_pStatusPage = new CDownloadStatusPage(this);
        m_pFixedGeneralPage = new CFixedDownloadGeneralPage(this);
        break;
    case DialogTypeGroup:
        m_pGroupGeneralPage = new CGroupDownloadGeneralPage(this);
        break;
    }
    // Every type gets the authorization, connection and more pages; only a fixed download has a
    // status page.
    m_pAuthorizationPage = new CDownloadAuthorizationPage(this);
    m_pConnectionPage = new CDownloadConnectionPage(this);
    m_pMorePage = new CDownloadMorePage(this);
    if (download) {
        const CHttpDownloader::RequestOptions options = download->GetRequestOptions();
        m_pAuthorizationPage->m_bUseAuthorization = options.useAuthorization != 0;
        m_pAuthorizationPage->m_strUserName = options.userName;
        m_pAuthorizationPage->m_strPassword = options.password;
        m_pConnectionPage->m_nAccessType = options.accessType;
        m_pMorePage->m_strReferer = options.referer;
    }
}

CDialogPage* CDownloadDialog::GeneralPage() const
{
    if (m_pAddGeneralPage)
        return m_pAddGeneralPage;
    if (m_pFixedGeneralPage)
        return m_pFixedGeneralPage;
    return m_pGroupGeneralPage;
}

void CDownloadDialog::Create()
{
    // std::exchange returns the old flag, so a second Create or DoModal leaves the built dialog as
    // it is.
    if (std::exchange(m_bCreated, true))
        return;
    OnInitDialog();
}

int CDownloadDialog::DoModal()
{
    // Set before Create so that CloseDialog ends the exec loop with done instead of hiding the
    // dialog.
    m_bModal = true;
    Create();
    return exec();
}

void CDownloadDialog::OnInitDialog()
{
    setWindowIcon(AppIcon(kLooks[m_nType].icon));
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new CTabSheet(*this, this);
    m_pTabs->setObjectName(ctrlName(IDC_TAB));
    layout->addWidget(m_pTabs);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    const auto tab = [this](TextId label, CDialogPage* page) { m_pTabs->AddPage(LoadResString(label), page); };
    // The status tab, when there is one, comes before the general tab.
    if (m_pStatusPage)
        tab(TextId::Status, m_pStatusPage);
    tab(TextId::General, GeneralPage());
    tab(TextId::Authorization, m_pAuthorizationPage);
    tab(TextId::Connection, m_pConnectionPage);
    tab(TextId::More, m_pMorePage);
    CreateButtons(row);
    m_pTabs->Start();
    // A properties dialog shows the download's current state at once, without waiting for a tick.
    if (m_nType == DialogTypeFixed)
        RefreshFromItem();
}

void CDownloadDialog::ShowTab(int index)
{
    // Selecting the tab shows its page; an unchanged selection shows it already.
    m_pTabs->setCurrentIndex(index);
}

void CDownloadDialog::ShowInTaskBar()
{
    // Replaces only the window-type bits and keeps the hints; Qt hides a window whose flags
    // change, so it has to be shown again.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}

QPushButton* CDownloadDialog::AddButton(QHBoxLayout* row, int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(ctrlName(id));
    // Not auto-default, so Enter does not press these buttons.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

bool CDownloadDialog::ValidatePages()
{
    CDialogPage* const pages[] = {m_pActivePage, GeneralPage(), m_pAuthorizationPage, m_pConnectionPage,
                                  m_pMorePage};
    for (size_t i = 0; i < std::size(pages); ++i) {
        CDialogPage* page = pages[i];
        // The active page is saved first, so its errors appear while it is on screen, and it is
        // skipped at its later place in the list; pages never created still hold their loaded
        // values. Example: with Connection active, the order is Connection, General,
        // Authorization, More.
        if (!page || !page->isCreated() || (i > 0 && page == m_pActivePage))
            continue;
        if (!page->SaveData())
            return false;
    }
    return true;
}

bool CDownloadDialog::ApplyToItem()
{
    // Only a fixed-download dialog applies its values; the add and group dialogs return false.
    if (!m_pItem || !m_pItem->m_pDownloader || !m_pFixedGeneralPage)
        return false;
    CHttpDownloader& download = *m_pItem->m_pDownloader;
    // The folder only while nothing has been prepared from it; the page locks
    // its box in every other state, so no checked edit is dropped here.
    if (download.GetState() == NeedToPrepare && !download.IsRunning() && m_pFixedGeneralPage->IsLocationEditable())
        download.SetDownloadLocation(m_pFixedGeneralPage->m_strLocation);
    download.SetDescription(m_pFixedGeneralPage->m_strDescription);
    download.SetAuthorization(m_pAuthorizationPage->m_bUseAuthorization, m_pAuthorizationPage->m_strUserName,
                              m_pAuthorizationPage->m_strPassword);
    download.SetAccessType(m_pConnectionPage->m_nAccessType);
    download.SetReferer(m_pMorePage->m_strReferer);
    return true;
}

void CDownloadDialog::RefreshFromItem()
{
    if (!m_pItem || !m_pItem->m_pDownloader)
        return;
    if (m_pStatusPage)
        m_pStatusPage->Refresh();
    const int32_t state = m_pItem->m_pDownloader->GetState();
    // Every tick: the running flag is cleared after the final state is written,
    // so a tick between the two would otherwise leave the buttons stale.
    UpdateStartPause();
    // The general page is refilled only when the state changes, and only once its controls exist.
    if (state == m_nLastState)
        return;
    if (m_pFixedGeneralPage && m_pFixedGeneralPage->isCreated())
        m_pFixedGeneralPage->FillFromItem();
    m_nLastState = state;
}

void CDownloadDialog::UpdateStartPause()
{
    // As the Start and Pause commands: a button that would do nothing (start on
    // a Completed or queued download) is not offered.
    if (m_pStart)
        m_pStart->setEnabled(IsStartableItem(*m_pItem));
    if (m_pPause)
        m_pPause->setEnabled(IsPausableItem(*m_pItem));
}

void CDownloadDialog::reject()
{
    // Esc and any call to reject go through OnCancel, so every way out ends in CloseDialog.
    OnCancel();
}

void CDownloadDialog::OnCancel()
{
    CloseDialog(ResultCancel);
}

void CDownloadDialog::closeEvent(QCloseEvent* event)
{
    // The close is accepted and turned into a cancel; CloseDialog then ends or hides the dialog.
    event->accept();
    OnCancel();
}

void CDownloadDialog::CloseDialog(DownloadDialogResult result)
{
    // A dialog closes once: a close box on a hidden dialog reports nothing more.
    if (std::exchange(m_bClosed, true))
        return;
    // The result is stored before the signal is sent, so a listener can read it.
    m_nResult = result;
    if (m_bModal) {
        done(result == ResultCancel ? QDialog::Rejected : QDialog::Accepted);
    } else {
        hide();
    }
    // Sent for modal and modeless dialogs alike, after the dialog has been ended or hidden.
    emit DownloadDialogClosed(this);
}
