/*
 * Turns add dialogs and dropped addresses into rows of the download list. The Add command opens a
 * modeless add dialog, optionally filled from the clipboard, and m_nOpenAddDialogs counts the open
 * ones for cascading. Every modeless download dialog's closing reaches OnDownloadDialogClosed: an
 * add dialog's fields then go through AddDownloadsFromDialog to AddDownload, once per counter
 * value for a group. A dropped address is checked, then either added at once with the remembered
 * values or shown in an add dialog.
 */
#include "mainframe/MainFrame.h"

#include "app/TextFormat.h"
#include "app/VandrelCore.h"
#include "app/gui/ClipboardText.h"
#include "app/gui/Prompts.h"
#include "dialogs/AddDownloadDialog.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadConnectionPage.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/RememberedAddSettings.h"
#include "engine/HttpDownloader.h"
#include "engine/UrlCredentials.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadQueue.h"
#include "platform/MessageFormat.h"
#include "platform/ParseUrl.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <memory>

namespace {

// Each add dialog opened while others are open sits one frame width to the
// right and one caption height lower than its own place.
constexpr int kCascadeX = 3;
constexpr int kCascadeY = 23;
// How long QApplication::alert flashes a dialog opened from outside that is not kept on top.
constexpr int kAlertMs = 500;

bool IsWebAddress(const QString& text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

} // namespace

void CMainFrame::RegisterAddingCommands()
{
    m_commands->Add(ID_DOWNLOAD_ADD, [this] { OnDownloadAdd(); });
}

void CMainFrame::OnDownloadAdd()
{
    QString url;
    // Clipboard text is kept only when auto-fill is on, the read succeeds and the trimmed text is
    // a web address; otherwise the dialog opens with an empty address.
    if (SettingLoad(AppCore().m_settings.AutoFillDownloadAddress) && GetClipboardText(&url)) {
        url = url.trimmed();
        if (!IsWebAddress(url))
            url.clear();
    }
    ShowAddDownloadDialog(url, false);
}

void CMainFrame::ShowAddDownloadDialog(const QString& url, bool fromOutside)
{
    auto* dialog = new CAddDownloadDialog(this);
    dialog->m_pAddGeneralPage->m_strUrl = url;
    dialog->Create();
    connect(dialog, &CDownloadDialog::DownloadDialogClosed, this, &CMainFrame::OnDownloadDialogClosed);
    // Keep-on-top applies only to dialogs opened from outside when URLMonitorKeepOnTop is set;
    // such dialogs skip the alert below.
    const bool keepOnTop = fromOutside && SettingLoad(AppCore().m_settings.URLMonitorKeepOnTop);
    if (keepOnTop)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->adjustSize();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QRect place = dialog->frameGeometry();
    place.moveCenter(screen->availableGeometry().center());
    // The dialog is centred on the work area, then shifted by (3,23) for each add dialog already
    // open. Example: with two open, it moves by (6,46).
    dialog->move(place.topLeft() + QPoint(kCascadeX, kCascadeY) * m_nOpenAddDialogs);
    // A copy in another program must not take its keyboard: the user's next keys
    // would replace the address. The dialog takes the focus when clicked.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating, fromOutside);
    dialog->show();
    dialog->raise();
    if (!fromOutside)
        dialog->activateWindow();
    if (fromOutside && !keepOnTop)
        QApplication::alert(dialog, kAlertMs);
    // Counted after showing; OnDownloadDialogClosed decrements the count when an add dialog
    // closes.
    ++m_nOpenAddDialogs;
}

void CMainFrame::OnDownloadDialogClosed(CDownloadDialog* dialog)
{
    // A modal dialog belongs to the code that runs it.
    if (!dialog || dialog->m_bModal)
        return;
    // The counter never drops below zero, even if notices and openings get out of step.
    if (dialog->m_nType == DialogTypeAdd) {
        AddDownloadsFromDialog(*dialog);
        if (m_nOpenAddDialogs > 0)
            --m_nOpenAddDialogs;
    } else if (dialog->m_nType == DialogTypeFixed && dialog->m_pItem && dialog->m_pItem->Dialog() == dialog) {
        dialog->m_pItem->SetDialog(nullptr);
    }
    // deleteLater, because the notice comes from the dialog's own signal and deleting it now would
    // free the sender during the emit.
    dialog->deleteLater();
}

void CMainFrame::AddDownloadsFromDialog(const CDownloadDialog& dialog)
{
    // Only the Start and Later results add rows; any other result adds nothing.
    if (dialog.m_nResult != ResultStart && dialog.m_nResult != ResultLater)
        return;
    const CAddDownloadGeneralPage& general = *dialog.m_pAddGeneralPage;
    const CDownloadAuthorizationPage& authorization = *dialog.m_pAuthorizationPage;
    // 64 bits: the counter may step past the largest 32-bit value and end there.
    int64_t from = 0;
    int64_t to = 0;
    int64_t step = 1;
    // Absolute bounds, a step of at least 1, and a negative step when counting down. Example: from
    // 10 to 8 with step 0 gives 10, 9, 8. Without a group, from 0 to 0 makes a single pass.
    if (general.m_bGroup) {
        from = std::abs(int64_t(general.m_nFrom));
        to = std::abs(int64_t(general.m_nTo));
        step = std::max<int64_t>(std::abs(int64_t(general.m_nStep)), 1);
        if (from > to)
            step = -step;
    }
    const NewDownload values{general.m_strLocation,
                             general.m_strDescription,
                             authorization.m_bUseAuthorization,
                             authorization.m_strUserName,
                             authorization.m_strPassword,
                             dialog.m_pConnectionPage->m_nAccessType,
                             dialog.m_pMorePage->m_strReferer};
    AddCounts counts;
    for (int64_t counter = from; step > 0 ? counter <= to : counter >= to; counter += step) {
        const QString url = general.m_bGroup ? ExpandCounterPattern(general.m_strUrl, uint32_t(counter))
                                             : general.m_strUrl;
        if (CDownloadItem* item = AddDownload(url, values, counts)) {
            // Start hands the row to the queue. Later leaves it idle, unless information retrieval
            // was ticked, in which case the downloader starts with true.
            if (dialog.m_nResult == ResultStart)
                StartOrQueue(item);
            else if (general.m_bGetInfo)
                item->m_pDownloader->Start(true);
        }
        // A Cancel at a history question ends the whole range; rows already added stay.
        if (counts.cancelAll)
            break;
    }
    // The list and the location history are saved only when at least one row was added.
    if (counts.added > 0) {
        SaveDownloadList();
        AppCore().m_downloadLocationsHistory.Add(values.folder, true);
    }
    // One message covers every address that was already a row.
    if (counts.existing > 0)
        AppMessageBox(this, TextId::AlreadyExists, MB_OK);
}

bool CMainFrame::AskDownloadAgain(const QString& url, bool& cancelAll)
{
    const CHistory& history = AppCore().m_urlsHistory;
    // Slots are read from 0 until GetItem returns null. The first case-insensitive match asks
    // Yes/No/Cancel, showing that entry's month, day and year. Cancel sets cancelAll and No
    // returns false; cancelAll is left untouched when nothing matches.
    for (int slot = 0; const CHistory::CHistoryItem* entry = history.GetItem(slot); ++slot) {
        if (entry->GetText().compare(url, Qt::CaseInsensitive) != 0)
            continue;
        const SYSTEMTIME& time = entry->GetTime();
        const QString question = FormatString(LoadResString(TextId::DownloadedBefore), uint32_t(time.wMonth),
                                              uint32_t(time.wDay), uint32_t(time.wYear));
        const int answer = AppMessageBox(this, question, MB_YESNOCANCEL | MB_ICONQUESTION);
        cancelAll = answer == IDCANCEL;
        return answer == IDYES;
    }
    return true;
}

CDownloadItem* CMainFrame::AddDownload(const QString& typedUrl, const NewDownload& values, AddCounts& counts)
{
    const UrlCredentials typed = UrlCredentials::Split(typedUrl);
    const QString& url = typed.url;
    // Existing rows are counted. Rows declined at the history question are not counted, and they
    // return null like a refused folder.
    if (m_list->FindItem(url, {}, {})) {
        ++counts.existing;
        return nullptr;
    }
    if (SettingLoad(AppCore().m_settings.CheckHistory) && !AskDownloadAgain(url, counts.cancelAll))
        return nullptr;
    // The item stays owned here until AddItem, so an exception from the downloader's constructor
    // deletes it. release() runs only after the list holds it.
    auto item = std::make_unique<CDownloadItem>();
    try {
        item->m_pDownloader = new CHttpDownloader(url, values.folder, item.get());
    } catch (const std::exception&) {
        return nullptr; // a folder the download does not take
    }
    CHttpDownloader& download = *item->m_pDownloader;
    download.SetDescription(values.description);
    download.SetAuthorization(values.useAuthorization, values.userName, values.password);
    typed.GiveTo(download);
    download.SetAccessType(values.accessType);
    download.SetReferer(values.referer);
    m_list->AddItem(item.get());
    ++counts.added;
    AppCore().m_urlsHistory.Add(url, false);
    return item.release();
}

void CMainFrame::AddDroppedUrl(const QString& dropped)
{
    const QString text = dropped.trimmed();
    uint32_t service = 0;
    QString server;
    QString object;
    uint16_t port = 0;
    // Checked in order: it must parse, it must be HTTP or HTTPS, and it must fit a list. Each
    // failure shows its own message and adds nothing.
    if (!ParseUrl(text, service, server, object, port)) {
        AppMessageBox(this, TextId::ParseUrlFailed, MB_OK);
        return;
    }
    if (service != AFX_INET_SERVICE_HTTP && service != AFX_INET_SERVICE_HTTPS) {
        AppMessageBox(this, TextId::UnsupportedSchemeEnterHttp, MB_OK);
        return;
    }
    // A list could not keep it.
    if (text.size() > CHttpDownloader::kMaxStoredTextLength) {
        AppMessageBox(this, TextId::UrlTooLong, MB_OK);
        return;
    }
    const RememberedAddSettings& remembered = g_rememberedAddSettings;
    if (!remembered.m_bRemember) {
        ShowAddDownloadDialog(text, false);
        return;
    }
    // The quick add: not started, and saved with the list's next save.
    AddCounts counts;
    const NewDownload values{remembered.m_strLocation,       remembered.m_strDescription,
                             remembered.m_bUseAuthorization, remembered.m_strUserName,
                             remembered.m_strPassword,       remembered.m_nAccessType,
                             remembered.m_strReferer};
    // A null result shows a message only for a duplicate. A declined history question or a refused
    // folder passes silently.
    if (CDownloadItem* item = AddDownload(text, values, counts)) {
        if (remembered.m_bGetInfo)
            item->m_pDownloader->Start(true);
    } else if (counts.existing > 0) {
        AppMessageBox(this, TextId::AlreadyExists, MB_OK);
    }
}

void CMainFrame::PauseItem(CDownloadItem* item)
{
    CDownloadQueue::Pause(*item);
    // Runs a queue pass right after the pause, so the queue reconsiders its rows at once.
    ProcessQueue();
}

void CMainFrame::RefreshItemDialogs(const std::vector<CDownloadItem*>& withDialog)
{
    for (CDownloadItem* item : withDialog) {
        // qobject_cast yields null for a missing dialog or one that is not a CDownloadDialog, and
        // such rows are skipped.
        if (auto* dialog = qobject_cast<CDownloadDialog*>(item->Dialog()))
            dialog->RefreshFromItem();
    }
}
