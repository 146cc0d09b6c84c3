/*
 * Builds the rows for the downloads-list benchmark and later fakes activity on them. Write creates
 * one downloader per row, fills it from the row number alone through Fill, and stores it with the
 * list file writer, so a given count always yields the same file. After loading, MakeLive wakes
 * every item, makes the top rows run with progress sections and gives some unfinished rows paused,
 * failed or prepared states through Vary. Advance then moves the running sections between ticks,
 * and StopLive pauses whatever is still running. No worker threads exist; only the downloaders'
 * fields change.
 */
#include "ListBenchRows.h"

#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadList.h"
#include "mainframe/core/DownloadListFile.h"
#include "platform/BinaryWriter.h"
#include "tests/support/DownloadBuilder.h"

#include <QFile>

#include <memory>

namespace {

// A row's kind is row % kKinds: kinds 0 to 4 are written Completed, 7 to 9 get Vary's states, and
// 5 and 6 keep a fresh downloader's state.
constexpr int kKinds = 10; // of which kCompletedKinds are Completed
constexpr int kCompletedKinds = 5;
constexpr int kLongEvery = 7;
constexpr int kFolders = 20;
constexpr int kSectionsPerRun = 8;
constexpr uint32_t kSectionRate = 512 * 1024;
// Sizes are 1 + (row × kSizeStep) mod kSizeRange; row 1000 gives 7,919,003,000 mod 5,000,000,000 +
// 1 = 2,919,003,001.
constexpr uint64_t kSizeStep = 7'919'003;
constexpr uint64_t kSizeRange = 5'000'000'000;
constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kAdvanceBytes = 150'000; // about a tick's worth at kSectionRate
constexpr uint32_t kRateStep = 4096;
constexpr uint64_t kRateSteps = 16;

const QString kLongText = QStringLiteral("这是一段很长的说明文字，用来检验列表在长文本下的表现；").repeated(30);

QString Title(int row)
{
    QString title = QStringLiteral("第%1号文件_季度报告与数据备份").arg(row);
    // Every kLongEvery-th row, row 0 included, gets long title, URL and description text.
    if (row % kLongEvery == 0)
        title += QStringLiteral("_附加的长名称部分").repeated(12);
    return title + QStringLiteral(".zip");
}

QString Url(int row)
{
    return QStringLiteral("https://下载.example.cn/资源/目录/%1/").arg(row % 97)
        + QStringLiteral("子目录/").repeated(row % kLongEvery == 0 ? 30 : 2) + QStringLiteral("文件%1.zip").arg(row);
}

void Fill(CHttpDownloader& download, int row)
{
    const int kind = row % kKinds;
    const QString title = Title(row);
    download.SetDownloadUrl(QStringLiteral("https://mirror%1.example.cn/f/%2.zip").arg(row % 13).arg(row));
    download.SetFileTitle(title);
    download.SetDescription(row % kLongEvery == 0 ? kLongText : QStringLiteral("备份 %1").arg(row));
    SYSTEMTIME added = download.GetTimeAdded();
    added.wMonth = uint16_t(1 + row % 12);
    added.wDay = uint16_t(1 + row % 28);
    added.wMinute = uint16_t(row % 60);
    DownloadBuilder(download)
        .SetKnownSize(1 + uint64_t(row) * kSizeStep % kSizeRange)
        .SetAcceptRanges(1)
        .SetWholeDownloadTime(uint64_t(row % 5000) * kTicksPerSecond)
        .SetTimeAdded(added);
    // Completed rows also get a local file name inside their download location.
    if (kind < kCompletedKinds) {
        DownloadBuilder(download).SetState(Completed);
        download.SetLocalFileName(download.GetDownloadLocation() + u'/' + title);
    }
}

void AddSection(CHttpDownloader& download, uint64_t start, uint64_t end, uint64_t done, bool working)
{
    auto section = std::make_unique<CSection>();
    section->m_pDownloader = &download;
    // The index is the count before appending, so sections are numbered 0, 1, 2 in order of
    // addition.
    section->m_nIndex = int32_t(download.GetSectionCount());
    section->m_nRangeStartInitial = start;
    // A range start ahead of the initial start marks those done bytes as already received.
    section->m_nRangeStart = start + done;
    section->m_nRangeEnd = end;
    section->m_bIsWorking = working;
    section->m_nTransferRate = working ? kSectionRate : 0;
    download.AppendSection(std::move(section));
}

// Sections a third done.
void GiveProgress(CHttpDownloader& download, bool working)
{
    download.DeleteSections();
    const uint64_t size = download.GetFileSize();
    // Each section covers size / kSectionsPerRun bytes and the last also takes the remainder; with
    // size 80, section 0 spans bytes 0 to 9 and starts at 3, a third done.
    const uint64_t part = size / kSectionsPerRun;
    for (int k = 0; k < kSectionsPerRun; ++k) {
        const uint64_t start = uint64_t(k) * part;
        const uint64_t end = k + 1 == kSectionsPerRun ? size - 1 : start + part - 1;
        AddSection(download, start, end, (end - start) / 3, working);
    }
}

void Vary(CHttpDownloader& download, int row)
{
    switch (row % kKinds) {
    case 7:
        DownloadBuilder(download).SetState(Paused);
        GiveProgress(download, false);
        break;
    case 8: {
        DownloadBuilder failed(download);
        failed.SetState(TransferringFailed);
        failed.Error().SetError(TextId::Failed, QStringLiteral("连接被服务器重置"));
        break;
    }
    case 9:
        DownloadBuilder(download).SetState(Prepared).SetGotFileSize(0);
        break;
    default:
        break;
    }
}

} // namespace

bool CListBenchRows::Write(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    BinaryWriter archive;
    archive.writeBytes(CDownloadListFile::EncodeHeader(uint32_t(rows)));
    for (int row = 0; row < rows; ++row) {
        CDownloadItem item;
        const QString folder = QStringLiteral("/home/用户/下载/分类%1").arg(row % kFolders);
        item.m_pDownloader = new CHttpDownloader(Url(row), folder, &item);
        Fill(*item.m_pDownloader, row);
        CDownloadListFile::WriteRecord(archive, item);
    }
    // Success needs every byte written and a successful flush.
    return file.write(archive.data()) == archive.data().size() && file.flush();
}

void CListBenchRows::MakeLive(CDownloadList& list)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        CDownloadItem& item = *list.GetItem(row);
        CHttpDownloader& download = *item.m_pDownloader;
        // As a run's start would: the list hears of it.
        item.Wake();
        // Rows 0 to 7 transfer and rows 8 to 11 prepare whatever their stored kind, Completed ones
        // included; later rows change only when not Completed.
        if (row < kRunningRows) {
            DownloadBuilder(download).SetRunning(true).SetState(Transferring);
            GiveProgress(download, true);
        } else if (row < kRunningRows + kPreparingRows) {
            DownloadBuilder(download).SetRunning(true).SetState(Preparing).SetGotFileSize(0);
        } else if (download.GetState() != Completed) {
            Vary(download, row);
        }
    }
}

void CListBenchRows::Advance(CDownloadList& list)
{
    for (int row = 0; row < kRunningRows && row < list.GetItemCount(); ++row) {
        const CHttpDownloader& download = *list.GetItem(row)->m_pDownloader;
        const auto lock = download.LockSections();
        for (const auto& section : download.GetSections(lock)) {
            const uint64_t next = section->m_nRangeStart + kAdvanceBytes;
            // A section already at its end stays there, but its rate still varies.
            if (next <= section->m_nRangeEnd)
                section->m_nRangeStart = next;
            // A measured rate is never quite the same twice.
            section->m_nTransferRate = kSectionRate + uint32_t(next / kAdvanceBytes % kRateSteps) * kRateStep;
        }
    }
}

void CListBenchRows::StopLive(CDownloadList& list)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        CHttpDownloader& download = *list.GetItem(row)->m_pDownloader;
        // Both the transferring and the preparing rows from MakeLive end Paused.
        if (download.IsRunning())
            DownloadBuilder(download).SetRunning(false).SetState(Paused);
    }
}
