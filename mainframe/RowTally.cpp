/*
 * Keeps the downloads list's row counts cheap. Rows that could change their counts sit in an awake
 * array, and each row knows its slot there. Resting rows count only as idle or as completed. Items
 * call OnItemWoken through their watch when they are marked or started. Take counts the awake rows
 * and sends back to rest those with nothing left to watch.
 */
#include "mainframe/RowTally.h"

#include "engine/HttpDownloader.h"

void CRowTally::Insert(CDownloadItem& item)
{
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

RowTally CRowTally::Take(int rows)
{
    RowTally tally;
    tally.completed = m_nRestingCompleted;
    // Resting rows that are not counted as completed are idle. For example, 10 rows with 3 awake
    // and 2 resting completed give 5 idle before the awake rows add theirs.
    tally.idle = rows - int(m_awake.size()) - m_nRestingCompleted;
    for (size_t slot = 0; slot < m_awake.size();) {
        CDownloadItem& item = *m_awake[slot];
        const CHttpDownloader* download = item.m_pDownloader;
        // The running flag first: once it reads clear, the state is the run's last.
        const bool running = download && download->IsRunning();
        const int32_t state = download ? download->GetState() : NeedToPrepare;
        const bool completed = download && state == Completed;
        tally.running += running ? 1 : 0;
        tally.queued += item.IsQueued() ? 1 : 0;
        tally.waiting += running || item.IsQueued() ? 1 : 0;
        tally.idle += !running && !completed ? 1 : 0;
        tally.completed += completed ? 1 : 0;
        tally.scheduled += item.IsScheduled() ? 1 : 0;
        if (running && state == Transferring)
            tally.speed += download->GetTransferRate();
        if (item.Dialog())
            tally.withDialog.push_back(&item);
        if (running || item.IsQueued() || item.IsScheduled() || item.Dialog())
            ++slot;
        else
            Rest(item, completed); // another row takes its slot
    }
    return tally;
}

void CRowTally::OnItemWoken(CDownloadItem& item)
{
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
    CDownloadItem* last = m_awake.back();
    // Swap-remove: the last row fills the freed slot and takes its index, which keeps removal
    // constant time. When the item is itself last, it is overwritten by itself and then popped.
    m_awake[size_t(item.m_nAwakeSlot)] = last;
    last->m_nAwakeSlot = item.m_nAwakeSlot;
    m_awake.pop_back();
    item.m_nAwakeSlot = -1;
}
