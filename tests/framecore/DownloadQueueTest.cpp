/*
 * Checks how CDownloadQueue keeps at most the configured number of rows running and marks the
 * others as queued, and how it fills each freed place from the topmost queued row when Process is
 * called. The fixture keeps the rows from RowsFixture, a queue over them, and ScriptedDownloads,
 * whose downloads run until a test ends them by hand. ScriptedDownloads records each row's launch
 * count, queued flag and state. Each test sets the limit, adds rows and calls StartAll. It then
 * ends runs and calls Process, because the queue only reacts to a freed place at that call.
 */
#include "RowsFixture.h"
#include "ScriptedDownloads.h"

#include "app/VandrelCore.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadQueue.h"

#include <vector>

namespace {

class DownloadQueueTest : public RowsFixture
{
protected:
    // Ends every scripted run still open before the queue and the rows are destroyed.
    ~DownloadQueueTest() override { scripted.EndAllRuns(); }

    void AddRows(int count, int32_t state = NeedToPrepare) { scripted.Add(rows, count, state); }
    // The queue reads this setting itself, so no call on the queue is needed after it changes.
    static void SetLimit(int32_t limit) { SettingStore(AppCore().m_settings.ConcurrentDownloads, limit); }
    CDownloadItem* Item(int row) const { return rows.GetItem(row); }
    // Each vector has one entry per row, top row first, and downloads[i] belongs to row i.
    // Launches is a count, so a row that is restarted shows 2.
    std::vector<int> Launches() const { return scripted.Launches(); }
    std::vector<int> Queued() const { return scripted.Queued(); }
    std::vector<int> States() const { return scripted.States(); }

    QString Status(int row) const
    {
        QString text;
        Item(row)->GetStatusText(text);
        return text;
    }

    // The base class is built first, so the rows exist before the queue is bound to them.
    CDownloadQueue queue{rows};
    ScriptedDownloads scripted;
    std::vector<ScriptedRunDownload*>& downloads = scripted.downloads;
};

// Limit 3 over 10 rows launches rows 0–2 and queues rows 3–9. Row 1 completing starts row 3, and
// row 0 failing starts row 4.
TEST_F(DownloadQueueTest, StartAllFillsTheLimitFromTheTopAndEachEndStartsTheTopmostQueuedRow)
{
    SetLimit(3);
    AddRows(10);
    queue.StartAll();
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Status(3), QStringLiteral("新建 (排队)"));

    downloads[1]->EndRun(Completed);
    queue.Process();
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    downloads[0]->EndRun(TransferringFailed);
    queue.Process();
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));

    // A failed run is not retried by the queue.
    downloads[2]->EndRun(Completed);
    queue.Process();
    // Row 2 completing starts row 5. Row 0 stays at one launch.
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

// A start whose worker cannot be created leaves its row idle and takes no
// place: the next queued row starts in its stead.
TEST_F(DownloadQueueTest, AStartWithoutAWorkerTakesNoPlace)
{
    SetLimit(1);
    AddRows(4);
    // Row 0 cannot get a worker, so it is neither counted nor queued, and row 1 takes the single
    // place.
    downloads[0]->threadsExhausted = true;
    queue.StartAll();
    EXPECT_EQ(Launches(), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_FALSE(downloads[0]->IsRunning());

    downloads[2]->threadsExhausted = true;
    downloads[1]->EndRun(Completed);
    queue.Process();
    // Row 2 fails in turn, so row 3 starts and no row is left queued.
    EXPECT_EQ(Launches(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(DownloadQueueTest, StartAllNeverQueuesCompletedRows)
{
    SetLimit(1);
    AddRows(1);
    AddRows(2, Completed);
    queue.StartAll();
    EXPECT_EQ(Launches(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0}));
    // A completed row's status carries no queued mark, unlike row 3 in the first test.
    EXPECT_EQ(Status(1), QStringLiteral("已完成"));
}

TEST_F(DownloadQueueTest, LimitOutsideOneToEightIsClamped)
{
    const struct
    {
        int32_t stored;
        int started;
    } cases[] = {{0, 1}, {-4, 1}, {99, 8}};
    AddRows(10);
    for (const auto& c : cases) {
        SetLimit(c.stored);
        EXPECT_EQ(CDownloadQueue::Limit(), c.started) << "stored " << c.stored;
        queue.StartAll();
        EXPECT_EQ(queue.CountRunning(), c.started) << "stored " << c.stored;
        // Returns every row to idle and unqueued so that each case starts from the same rows.
        for (size_t row = 0; row < downloads.size(); ++row) {
            downloads[row]->EndRun(NeedToPrepare);
            Item(int(row))->SetQueued(false);
        }
    }
}

TEST_F(DownloadQueueTest, LoweringTheLimitPausesTheLowestRunningRowsAndRaisingItRestartsThem)
{
    SetLimit(5);
    AddRows(6);
    queue.StartAll();
    downloads[4]->RequestPause(); // the user is pausing this one already

    SetLimit(2);
    queue.Process();
    // With the limit at 2, the lowest three running rows pause. Rows 2 and 3 are queued again, but
    // row 4, which the user paused, is not. Row 5 stays queued.
    EXPECT_EQ(States(), (std::vector<int>{NeedToPrepare, NeedToPrepare, Pausing, Pausing, Pausing, NeedToPrepare}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 1, 1, 0, 1}));

    for (int row : {2, 3, 4})
        downloads[row]->EndRun(Paused);
    EXPECT_EQ(Status(2), QStringLiteral("已暂停 (排队)"));
    SetLimit(5);
    queue.Process();
    // Rows 2 and 3 are launched a second time and row 5 for the first time, making five running.
    // Row 4 stays paused.
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1, 2, 2, 1, 1}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(DownloadQueueTest, PausesStopBusyRowsAndOnlyPauseAllAndPauseEmptyTheQueue)
{
    SetLimit(1);
    AddRows(3);
    queue.StartAll();
    queue.PauseAllRunning(); // the exit's: the queue stays as it is
    EXPECT_EQ(States(), (std::vector<int>{Pausing, NeedToPrepare, NeedToPrepare}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 1, 1}));

    // Row 1 leaves the queue, and its state does not change.
    CDownloadQueue::Pause(*Item(1)); // queued, not running: only out of the queue
    EXPECT_EQ(States(), (std::vector<int>{Pausing, NeedToPrepare, NeedToPrepare}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 1}));

    queue.PauseAll();
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0}));
    downloads[0]->EndRun(Paused);
    // PauseAll emptied the queue, so row 0 ending frees a place that no row takes.
    queue.Process();
    EXPECT_EQ(Launches(), (std::vector<int>{1, 0, 0}));
}

TEST_F(DownloadQueueTest, GetInformationStartsBeyondTheLimitOnlyRowsThatNeedIt)
{
    SetLimit(1);
    AddRows(3);
    AddRows(1, Paused);
    queue.StartAll();
    Item(1)->SetQueued(false);
    // Row 1 starts just to get information even though the limit is full. Row 3, which is paused,
    // is not launched and ends up queued. Row 2 keeps its place in the queue.
    CDownloadQueue::GetInformation({Item(0), Item(1), Item(3)});
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(downloads[0]->GetJustGetInfo(), 0) << "a row already running is left alone";
    EXPECT_EQ(downloads[1]->GetJustGetInfo(), 1);
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 1, 1}));
}

} // namespace
