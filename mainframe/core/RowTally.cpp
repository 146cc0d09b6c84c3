/*
 * Tallies rows by state without reading every row on each tick. Rows worth watching are awake:
 * they sit in m_awake and each knows its own slot. A resting row counts only as completed, through
 * m_nRestingCompleted, or as idle, which is derived from the row count. Items wake themselves
 * through the watch set in Insert. Take, on each refresh tick, counts the awake rows and sends
 * those with nothing to watch back to rest.
 */
#include "mainframe/core/RowTally.h"

#include "engine/HttpDownloader.h"

namespace {

// Adds a woken row to the tally; false when it may rest, with completed telling
// how it then counts.
bool CountWoken(RowTally& tally, CDownloadItem& item, bool& completed)
{
    const CHttpDownloader* download = item.m_pDownloader;
    // The running flag first: once it reads clear, the state is the run's last.
    const bool running = download && download->IsRunning();
    // A row without a download counts as idle, never as completed.
    const int32_t state = download ? download->GetState() : NeedToPrepare;
    completed = download && state == Completed;
    tally.running += running ? 1 : 0;
    tally.queued += item.IsQueued() ? 1 : 0;
    // A row that is both running and queued counts once as waiting.
    tally.waiting += running || item.IsQueued() ? 1 : 0;
    tally.idle += !running && !completed ? 1 : 0;
    tally.completed += completed ? 1 : 0;
    tally.scheduled += item.IsScheduled() ? 1 : 0;
    // Speed comes only from rows that are running and transferring.
    if (running && state == Transferring)
        tally.speed += download->GetTransferRate();
    if (item.Dialog())
        tally.withDialog.push_back(&item);
    // A row with none of these has fixed counts and may rest as idle or completed.
    return running || item.IsQueued() || item.IsScheduled() || item.Dialog();
}

} // namespace

void CRowTally::Insert(CDownloadItem& item)
{
    // The watch lets the item wake itself; slot -1 makes OnItemWoken append it.
    item.SetWatch(this);
    item.m_nAwakeSlot = -1;
    item.m_bRestsCompleted = false;
    OnItemWoken(item);
}

void CRowTally::Remove(CDownloadItem& item)
{
    if (item.m_nAwakeSlot >= 0)
        Unlink(item);
    else if (item.m_bRestsCompleted)
        --m_nRestingCompleted;
    item.m_bRestsCompleted = false;
    item.SetWatch(nullptr);
}

RowTally CRowTally::Resting(int rows) const
{
    RowTally tally;
    tally.completed = m_nRestingCompleted;
    // Example: 10 rows, 3 awake and 4 resting completed leaves 3 resting idle; the awake rows are
    // counted on top.
    tally.idle = rows - int(m_awake.size()) - m_nRestingCompleted;
    return tally;
}

RowTally CRowTally::Count(int rows) const
{
    RowTally tally = Resting(rows);
    bool completed = false;
    for (CDownloadItem* item : m_awake)
        CountWoken(tally, *item, completed);
    return tally;
}

RowTally CRowTally::Take(int rows, std::vector<int>& changedRows)
{
    RowTally tally = Resting(rows);
    changedRows.clear();
    for (size_t slot = 0; slot < m_awake.size();) {
        CDownloadItem& item = *m_awake[slot];
        const int running = tally.running;
        bool completed = false;
        const bool stays = CountWoken(tally, item, completed);
        // A row is reported when it goes to rest, was woken since the last tick, changed the
        // running count, or has a dialog.
        if (!stays || item.m_bWokenAgain || tally.running != running || item.Dialog())
            changedRows.push_back(item.m_nRow);
        item.m_bWokenAgain = false;
        // After Rest the last awake item fills this slot, so the same slot is read again.
        if (stays)
            ++slot;
        else
            Rest(item, completed); // another row takes its slot
    }
    return tally;
}

void CRowTally::OnItemWoken(CDownloadItem& item)
{
    // Even an item that is already awake is reported at the next Take.
    item.m_bWokenAgain = true;
    if (item.m_nAwakeSlot >= 0)
        return;
    if (item.m_bRestsCompleted)
        --m_nRestingCompleted;
    item.m_bRestsCompleted = false;
    item.m_nAwakeSlot = int32_t(m_awake.size());
    m_awake.push_back(&item);
}

void CRowTally::Rest(CDownloadItem& item, bool completed)
{
    Unlink(item);
    item.m_bRestsCompleted = completed;
    m_nRestingCompleted += completed ? 1 : 0;
}

void CRowTally::Unlink(CDownloadItem& item)
{
    // Swap-with-last removal, which also works when the item is last; m_awake is therefore not in
    // row order.
    CDownloadItem* last = m_awake.back();
    m_awake[size_t(item.m_nAwakeSlot)] = last;
    last->m_nAwakeSlot = item.m_nAwakeSlot;
    m_awake.pop_back();
    item.m_nAwakeSlot = -1;
}
