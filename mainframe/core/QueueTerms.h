#pragma once

#include "engine/DownloadState.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"

// What the queue and its commands ask of a row, computed afresh at each call
// because workers change the answers at any time.

inline bool IsRunningItem(const CDownloadItem& item)
{
    return item.m_pDownloader && item.m_pDownloader->IsRunning();
}

// Running, or in a state a worker is at work in: what a pause request is for.
inline bool IsBusyItem(const CDownloadItem& item)
{
    return item.m_pDownloader && (item.m_pDownloader->IsRunning() || IsActiveState(item.m_pDownloader->GetState()));
}

// Not running and neither active nor Completed: a row that may be started.
inline bool IsIdleItem(const CDownloadItem& item)
{
    return item.m_pDownloader && !IsBusyItem(item) && item.m_pDownloader->GetState() != Completed;
}

// A row whose name and size are still to be learnt.
inline bool NeedsInformation(const CDownloadItem& item)
{
    const int32_t state = item.m_pDownloader ? item.m_pDownloader->GetState() : Completed;
    return state == NeedToPrepare || state == PrepairingFailed;
}

// What the Start command, and a properties dialog's start button, may start:
// a queued row waits for a place already.
inline bool IsStartableItem(const CDownloadItem& item)
{
    return !item.IsQueued() && IsIdleItem(item);
}

// What the Pause command, and a properties dialog's pause button, acts on.
inline bool IsPausableItem(const CDownloadItem& item)
{
    return item.IsQueued() || IsBusyItem(item);
}
