/*
 * Runs the download queue against real HTTP downloads from an nginx that throttles /slow/ to 64k
 * per second, and judges the queue by the requests nginx logs. The fixture serves one file per
 * added row and reads back each logged request's Range header; its destructor pauses everything
 * and waits for all runs to end. The test moves the concurrent-download limit, calling Process
 * after each change, and watches which rows run, pause or stay queued.
 */
#include "RowsFixture.h"

#include "app/VandrelCore.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadQueue.h"
#include "support/NginxServer.h"
#include "support/PollUntil.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <algorithm>

namespace {

// 524288 bytes, so a whole-file request asks bytes=0-524287, and at 64k per second a transfer
// lasts about eight seconds, long enough to change the queue midway.
constexpr int kFileSize = 512 * 1024;
constexpr int kWaitMs = 5000;

// The queue against the real engine and a throttled nginx: what the server
// sees is what the queue asked for.
class QueueEngineTest : public RowsFixture
{
protected:
    QueueEngineTest()
    {
        nginx.addLocation(QStringLiteral("location /slow/ { limit_rate 64k; }"));
        started = nginx.start();
        // One section per download keeps each run to a fixed sequence of requests in the log.
        SettingStore(AppCore().m_settings.MaxSectionCountPerDownload, 1);
    }

    ~QueueEngineTest() override
    {
        queue.PauseAll();
        // Waits so that no download is still running when the rows are torn down.
        EXPECT_TRUE(PollUntil([this] { return queue.CountRunning() == 0; }, kWaitMs));
    }

    CHttpDownloader* AddDownload(const QString& name)
    {
        nginx.putFile(QStringLiteral("slow/") + name, QByteArray(kFileSize, 'v'));
        const QString folder = TestEnvironment::root() + QStringLiteral("/dl");
        QDir().mkpath(folder);
        auto* item = new CDownloadItem;
        item->m_pDownloader = new CHttpDownloader(nginx.url(QStringLiteral("/slow/") + name), folder, item);
        rows.AddItem(item);
        return item->m_pDownloader;
    }

    // Collects the Range of each logged request to the path, asking for at least atLeast entries;
    // a request without a Range header gives an empty string.
    QStringList Ranges(const QString& name, int atLeast)
    {
        QStringList ranges;
        for (const NginxServer::LogEntry& entry : nginx.accessLogFor(QStringLiteral("/slow/") + name, atLeast))
            ranges.append(entry.range);
        return ranges;
    }

    static void SetLimit(int32_t limit) { SettingStore(AppCore().m_settings.ConcurrentDownloads, limit); }

    NginxServer nginx;
    bool started = false;
    CDownloadQueue queue{rows};
};

TEST_F(QueueEngineTest, QueuedRowsSendNothingAndARowPushedBackResumesWithARange)
{
    ASSERT_TRUE(started) << nginx.errorText().toStdString();
    SetLimit(2);
    CHttpDownloader* first = AddDownload(QStringLiteral("a.bin"));
    CHttpDownloader* second = AddDownload(QStringLiteral("b.bin"));
    AddDownload(QStringLiteral("c.bin"));
    queue.StartAll();
    ASSERT_TRUE(PollUntil([&] { return second->GetState() == Transferring && second->GetDownloadedSize() > 0; },
                          kWaitMs));

    // With two running and a limit of one, Process stops the later running row and puts it back in
    // the queue, while the first keeps its slot.
    SetLimit(1);
    queue.Process();
    ASSERT_TRUE(PollUntil([&] { return !second->IsRunning(); }, kWaitMs));
    EXPECT_EQ(second->GetState(), Paused);
    EXPECT_TRUE(first->IsRunning());
    EXPECT_TRUE(rows.GetItem(1)->IsQueued());
    const uint64_t stoppedAt = second->GetDownloadedSize();
    ASSERT_GT(stoppedAt, 0u);
    EXPECT_EQ(Ranges(QStringLiteral("b.bin"), 2), (QStringList{QString(), QStringLiteral("bytes=0-524287")}));
    // The third row never got a slot, so nginx saw no request for it.
    EXPECT_TRUE(Ranges(QStringLiteral("c.bin"), 0).isEmpty());

    SetLimit(3);
    queue.Process();
    EXPECT_TRUE(second->IsRunning());
    EXPECT_FALSE(rows.GetItem(2)->IsQueued());
    ASSERT_TRUE(PollUntil([&] { return second->GetDownloadedSize() > stoppedAt; }, kWaitMs));
    queue.PauseAll(); // ends the requests, so that nginx logs them
    // The URL asked again as entered, then from where it stopped, and up to
    // 64 KiB before, asked again to compare.
    const QStringList resumed = Ranges(QStringLiteral("b.bin"), 4).mid(2);
    // mid(2) drops the first run's two requests. With stoppedAt 200000 the resume asks
    // bytes=134464-524287; if fewer than 65536 bytes had come, the min keeps the start at 0.
    EXPECT_EQ(resumed, (QStringList{QString(), QStringLiteral("bytes=%1-524287")
                                                   .arg(stoppedAt - std::min<uint64_t>(stoppedAt, 64 * 1024))}));
}

} // namespace
