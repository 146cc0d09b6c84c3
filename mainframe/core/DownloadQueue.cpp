/*
 * Limits how many downloads run at once. A row that would pass the limit is marked queued. Process
 * starts queued idle rows from the top as places free, and asks running rows past the limit to
 * pause and requeue. The running count is recomputed from the rows on each call, because workers
 * change state at any time. Batch calls count once and pass the count by reference, so each start
 * within the batch is counted.
 */
#include "mainframe/core/DownloadQueue.h"

#include "app/VandrelCore.h"
#include "mainframe/core/DownloadRows.h"
#include "mainframe/core/QueueTerms.h"

#include <algorithm>

namespace {

constexpr int32_t kMinConcurrency = 1;
constexpr int32_t kMaxConcurrency = 8;

} // namespace

int32_t CDownloadQueue::Limit()
{
    // The setting is clamped to 1..8, so 0 gives 1 and 20 gives 8.
    return std::clamp(SettingLoad(AppCore().m_settings.ConcurrentDownloads), kMinConcurrency, kMaxConcurrency);
}

int CDownloadQueue::CountRunning() const
{
    int running = 0;
    for (int row = 0, rows = m_rows.GetItemCount(); row < rows; ++row)
        running += IsRunningItem(*m_rows.GetItem(row)) ? 1 : 0;
    return running;
}

void CDownloadQueue::StartOrQueue(CDownloadItem* item)
{
    int running = CountRunning();
    StartOrQueue(item, running);
}

void CDownloadQueue::StartOrQueue(const std::vector<CDownloadItem*>& items)
{
    int running = CountRunning();
    for (CDownloadItem* item : items)
        StartOrQueue(item, running);
}

void CDownloadQueue::StartAll()
{
    int running = CountRunning();
    for (int row = 0, rows = m_rows.GetItemCount(); row < rows; ++row)
        StartOrQueue(m_rows.GetItem(row), running);
}

void CDownloadQueue::StartOrQueue(CDownloadItem* item, int& running)
{
    // Running, busy and completed rows are left as they are.
    if (!IsIdleItem(*item))
        return;
    // At the limit, the row waits for Process to start it.
    if (running >= Limit()) {
        item->SetQueued(true);
        return;
    }
    // A start that leaves the row not running takes no place.
    if (Start(item))
        ++running;
}

bool CDownloadQueue::Start(CDownloadItem* item)
{
    item->m_pDownloader->Start(false);
    // The queued flag is cleared even when the start fails.
    item->SetQueued(false);
    return IsRunningItem(*item);
}

void CDownloadQueue::Process()
{
    const int limit = Limit();
    const int rows = m_rows.GetItemCount(); // starts and pauses add or remove no row
    // free is negative when the limit was lowered. Example: limit 2 with 4 running gives free -2,
    // so no row starts and the third and fourth running rows from the top get paused.
    int free = limit - CountRunning();
    for (int row = 0; row < rows && free > 0; ++row) {
        CDownloadItem* item = m_rows.GetItem(row);
        if (item->IsQueued() && IsIdleItem(*item) && Start(item))
            --free;
    }
    if (free >= 0)
        return;
    int seen = 0;
    for (int row = 0; row < rows; ++row) {
        CDownloadItem* item = m_rows.GetItem(row);
        // The first `limit` running rows from the top keep running.
        if (!IsRunningItem(*item) || ++seen <= limit)
            continue;
        // A row the user is pausing still takes its place, but must not come
        // back by itself.
        if (item->m_pDownloader->GetState() == Pausing)
            continue;
        // Marked queued, so the row starts again when a place frees.
        item->m_pDownloader->RequestPause();
        item->SetQueued(true);
    }
}

void CDownloadQueue::PauseAllRunning()
{
    for (int row = 0, rows = m_rows.GetItemCount(); row < rows; ++row) {
        CDownloadItem* item = m_rows.GetItem(row);
        if (IsBusyItem(*item))
            item->m_pDownloader->RequestPause();
    }
}

void CDownloadQueue::PauseAll()
{
    PauseAllRunning();
    // Unlike PauseAllRunning, this clears every queued flag, so Process restarts nothing.
    for (int row = 0, rows = m_rows.GetItemCount(); row < rows; ++row)
        m_rows.GetItem(row)->SetQueued(false);
}

void CDownloadQueue::Pause(CDownloadItem& item)
{
    if (IsBusyItem(item))
        item.m_pDownloader->RequestPause();
    item.SetQueued(false);
}

void CDownloadQueue::GetInformation(const std::vector<CDownloadItem*>& items)
{
    for (CDownloadItem* item : items) {
        // Only rows that still need their information and are not already running are started.
        if (NeedsInformation(*item) && !IsRunningItem(*item))
            item->m_pDownloader->Start(true);
    }
}
