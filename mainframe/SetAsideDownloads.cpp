/*
 * Keeps a process-wide list of set-aside downloads. For each running one, it can hold the stub
 * lock, bounded both per download and in total.
 */
#include "mainframe/SetAsideDownloads.h"

#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"

#include <vector>

namespace {

std::vector<CDownloadItem*>& Items()
{
    static auto* items = new std::vector<CDownloadItem*>; // never destroyed, like the items
    return *items;
}

} // namespace

void CSetAsideDownloads::Add(CDownloadItem* item)
{
    Items().push_back(item);
}

int CSetAsideDownloads::Count()
{
    return int(Items().size());
}

void CSetAsideDownloads::LockRunningStubs(std::chrono::milliseconds perDownload, std::chrono::milliseconds total)
{
    const auto end = std::chrono::steady_clock::now() + total;
    for (CDownloadItem* item : Items()) {
        CHttpDownloader* download = item->m_pDownloader;
        if (!download || !download->IsRunning())
            continue;
        // Each wait ends at the earlier of its own limit and the overall deadline.
        const auto deadline = std::min(end, std::chrono::steady_clock::now() + perDownload);
        // A failed hold moves on to the next download unless the overall time has run out.
        if (!download->HoldStubLockUntil(deadline) && std::chrono::steady_clock::now() >= end)
            return;
    }
}
