/*
 * Computes the byte count, the elapsed time and its h:mm:ss text that the download views show,
 * based on the downloader's state.
 */
#include "mainframe/core/DownloadFigures.h"

#include "app/PrintfText.h"
#include "engine/HttpDownloader.h"
#include "platform/SystemTime.h"

namespace {

constexpr uint64_t kSecondsPerHour = 3600;
constexpr uint64_t kSecondsPerMinute = 60;

} // namespace

uint64_t DownloadedBytes(const CHttpDownloader& download, int32_t state)
{
    const bool transferred = state == Completed || state == Transferred;
    // When the server's size is known, Completed and Transferred show that size rather than the
    // sum of the sections.
    return transferred && download.GetGotFileSize() ? download.GetFileSize() : download.GetDownloadedSize();
}

uint64_t ElapsedTicks(const CHttpDownloader& download, int32_t state)
{
    uint64_t elapsed = download.GetWholeDownloadTime();
    if (IsActiveState(state)) {
        const FILETIME now = GetSystemTimeAsFileTime();
        const FILETIME start = download.GetDownloadStartingTime();
        if (now > start)
            elapsed += now - start;
    }
    return elapsed;
}

QString FormatDuration(uint64_t ticks)
{
    const uint64_t seconds = ticks / kFileTimeTicksPerSecond;
    // For 3725 seconds: 3725/3600 gives 1 hour, the remaining 125/60 gives 2 minutes, and 5
    // seconds are left, so the text is 1:02:05.
    return PrintfText("%llu:%02u:%02u", static_cast<unsigned long long>(seconds / kSecondsPerHour),
                      unsigned(seconds % kSecondsPerHour / kSecondsPerMinute), unsigned(seconds % kSecondsPerMinute));
}
