/*
 * Registers the checksum, history and debug tools, which act on the first selected download or on
 * the app's URL history. The checksum tool opens only for a completed download. Its dialog is one
 * shared instance, and a second request leaves it alone while it is visible.
 */
#include "mainframe/MainFrame.h"

#include "app/VandrelCore.h"
#include "dialogs/ChecksumDialog.h"
#include "dialogs/DebugDialog.h"
#include "dialogs/HistoryDialog.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/core/DownloadItem.h"

namespace {

// A row whose download is gone counts as not completed.
bool IsCompletedItem(const CDownloadItem* item)
{
    return item->m_pDownloader && item->m_pDownloader->GetState() == Completed;
}

} // namespace

void CMainFrame::RegisterToolCommands()
{
    CCommandTable& commands = *m_commands;
    commands.Add(ID_DOWNLOAD_CHECKSUM, [this] { OnDownloadChecksum(); }, [this](CmdUI& ui) {
        ui.enabled = SelectedCount() == 1 && IsCompletedItem(FirstSelectedItem());
    });
    commands.Add(ID_HISTORY, [this] { OnHistory(); });
    commands.Add(ID_DEBUG, [this] { OnDebug(); });
}

void CMainFrame::OnDownloadChecksum()
{
    if (m_dlgChecksum->isVisible())
        return;
    const std::vector<CDownloadItem*> items = SelectedItems();
    // The selection and the completed state are checked again here instead of relying on the
    // update handler's enabled state.
    if (items.empty() || !IsCompletedItem(items.front()))
        return;
    m_dlgChecksum->Open(items.front()->m_pDownloader->GetLocalFileName());
}

void CMainFrame::OnHistory()
{
    CHistoryDialog dialog(AppCore().m_urlsHistory, this);
    dialog.exec();
}

void CMainFrame::OnDebug()
{
    const std::vector<CDownloadItem*> items = SelectedItems();
    if (items.empty())
        return;
    // It deletes itself when closed.
    (new CDebugDialog(items.front()->m_nId, *m_list, this))->show();
}
