/*
 * Registers the start, pause, information and concurrency commands and reads the list selection
 * for them. Commands act through m_queue on the items that SelectedItems maps from the view's
 * selected rows. Their update handlers walk the view's runs of contiguous rows and stop at the
 * first item that passes the test. ProcessQueue lets the queue start what it may and then repaints
 * the view at once.
 */
#include "mainframe/MainFrame.h"

#include "app/VandrelCore.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/core/DownloadQueue.h"
#include "mainframe/core/QueueTerms.h"

void CMainFrame::RegisterQueueCommands()
{
    CCommandTable& commands = *m_commands;
    commands.Add(ID_DOWNLOAD_START, [this] { m_queue->StartOrQueue(SelectedItems()); },
                 [this](CmdUI& ui) { ui.enabled = AnySelected(IsStartableItem); });
    commands.Add(ID_DOWNLOAD_PAUSE, [this] { OnPause(); },
                 [this](CmdUI& ui) { ui.enabled = AnySelected(IsPausableItem); });
    commands.Add(ID_DOWNLOAD_GET_INFO, [this] { CDownloadQueue::GetInformation(SelectedItems()); },
                 [this](CmdUI& ui) { ui.enabled = AnySelected(NeedsInformation); });
    const auto anyRow = [this](CmdUI& ui) { ui.enabled = m_list->GetItemCount() > 0; };
    commands.Add(ID_START_ALL, [this] { m_queue->StartAll(); }, anyRow);
    commands.Add(ID_PAUSE_ALL, [this] { m_queue->PauseAll(); }, anyRow);
    // Each concurrency id maps to a limit counted from 1: ID_CONCURRENCY_FIRST means 1 and the
    // next id means 2. The item whose limit equals CDownloadQueue::Limit() is checked.
    commands.AddRange(ID_CONCURRENCY_FIRST, ID_CONCURRENCY_LAST, [this](int id) { OnConcurrency(id); },
                      [](int id, CmdUI& ui) { ui.check = CDownloadQueue::Limit() == id - ID_CONCURRENCY_FIRST + 1; });
    // The list files register here too, so that the frame has one place to call.
    RegisterListFileCommands();
}

std::vector<CDownloadItem*> CMainFrame::SelectedItems() const
{
    std::vector<CDownloadItem*> items;
    if (!m_wndView)
        return items;
    for (int row : m_wndView->GetSelectedRows())
        items.push_back(m_list->GetItem(row));
    return items;
}

bool CMainFrame::AnySelected(ItemTest test) const
{
    if (!m_wndView)
        return false;
    // Stops at the first passing row, so a long selection costs only as far as its first match.
    for (const auto& [first, last] : m_wndView->GetSelectedRuns()) {
        for (int row = first; row <= last; ++row) {
            if (test(*m_list->GetItem(row)))
                return true;
        }
    }
    return false;
}

int CMainFrame::SelectedCount() const
{
    int count = 0;
    if (m_wndView) {
        for (const auto& [first, last] : m_wndView->GetSelectedRuns())
            count += last - first + 1;
    }
    return count;
}

void CMainFrame::StartOrQueue(CDownloadItem* item)
{
    m_queue->StartOrQueue(item);
}

void CMainFrame::ProcessQueue()
{
    // Once the frame is exiting, the queue starts nothing more and the view is not repainted.
    if (m_bExiting)
        return;
    m_queue->Process();
    m_wndView->viewport()->repaint();
}

void CMainFrame::OnPause()
{
    // All requests first: a run that ends at once must not free a place that a
    // selected row further down would take, only to be paused right away.
    for (CDownloadItem* item : SelectedItems())
        CDownloadQueue::Pause(*item);
    ProcessQueue();
}

void CMainFrame::OnConcurrency(int command)
{
    SettingStore(AppCore().m_settings.ConcurrentDownloads, command - ID_CONCURRENCY_FIRST + 1);
    AppCore().SaveSettings();
    UpdateConcurrencyButton();
    ProcessQueue();
}
