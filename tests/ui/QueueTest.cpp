/*
 * Drives the main frame's download queue through its commands, using ScriptedDownloads rows whose
 * runs are counted but do no work. Each test sets the concurrency limit and adds rows. It then
 * dispatches command ids through the frame's command table and reads back per-row launch counts,
 * queue flags and states, or the list's row tally. The fixture builds a CMainFrame for each test
 * and ends every scripted run before deleting it.
 */
#include "UiFixture.h"
#include "framecore/ScriptedDownloads.h"

#include "app/VandrelCore.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/ToolBarCtrlEx.h"
#include "mainframe/core/DownloadItem.h"

#include <QItemSelectionModel>

#include <vector>

namespace {

// The queue's commands and the frame's pass over it; the policy itself is
// tested without a window.
class QueueTest : public UiFixture
{
protected:
    QueueTest()
    {
        frame = new CMainFrame;
        frame->Create();
    }

    // Runs are ended before the frame and its rows are deleted.
    ~QueueTest() override
    {
        scripted.EndAllRuns();
        delete frame;
    }

    // Adds count rows in the given state; scripted keeps their downloads in row order, and
    // Launches and Queued report per row in that order.
    void AddRows(int count, int32_t state = NeedToPrepare) { scripted.Add(*frame->List(), count, state); }
    // Writes the ConcurrentDownloads setting, the number of rows allowed to run at once.
    static void SetLimit(int32_t limit) { SettingStore(AppCore().m_settings.ConcurrentDownloads, limit); }

    // Replaces the selection with whole rows; the row commands act on this selection.
    void Select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = frame->View()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(frame->View()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // False when the command is disabled, as the last test relies on.
    bool Dispatch(int id) { return frame->Commands().Dispatch(id); }
    CDownloadItem* Item(int row) const { return frame->List()->GetItem(row); }

    std::vector<int> Launches() const { return scripted.Launches(); }
    std::vector<int> Queued() const { return scripted.Queued(); }

    CMainFrame* frame;
    ScriptedDownloads scripted;
    // An alias for scripted's list, so tests can end, reset or drop a row's download by index.
    std::vector<ScriptedRunDownload*>& downloads = scripted.downloads;
};

TEST_F(QueueTest, StartAllStartsAndQueuesAndNothingStartsWhileExiting)
{
    SetLimit(1);
    AddRows(2);
    ASSERT_TRUE(Dispatch(ID_START_ALL));
    // With a limit of 1, row 0 launches and row 1 waits with its queue mark.
    EXPECT_EQ(Launches(), (std::vector<int>{1, 0}));
    EXPECT_EQ(Queued(), (std::vector<int>{0, 1}));

    downloads[0]->EndRun(Completed);
    // While m_bExiting is set, a queue pass must start nothing even though a place is free.
    frame->m_bExiting = true;
    frame->ProcessQueue();
    EXPECT_EQ(Launches(), (std::vector<int>{1, 0}));
    frame->m_bExiting = false;
    frame->ProcessQueue();
    // Once exiting is cleared, the same pass launches the queued row.
    EXPECT_EQ(Launches(), (std::vector<int>{1, 1}));
}

// The tally reads only the rows that may have changed since they rested: a
// start, a queue mark, a run's end and a reset must each show at the next tally.
TEST_F(QueueTest, TheTallySeesRowsThatRestedStartQueueEndAndReset)
{
    SetLimit(1);
    AddRows(2);
    AddRows(1, Completed);
    const auto tally = [this] {
        const RowTally t = frame->List()->TallyRows();
        return std::vector<int>{t.running, t.queued, t.idle, t.completed};
    };
    EXPECT_EQ(tally(), (std::vector<int>{0, 0, 2, 1})) << "at rest";
    ASSERT_TRUE(Dispatch(ID_START_ALL));
    // A queued row also counts as idle: over three rows the four counts add up to four.
    EXPECT_EQ(tally(), (std::vector<int>{1, 1, 1, 1})) << "one started, one queued";
    downloads[0]->EndRun(Completed);
    // Row 0 ends Completed, so running drops to 0 and completed rises to 2, while row 1 keeps its
    // queue mark.
    EXPECT_EQ(tally(), (std::vector<int>{0, 1, 1, 2})) << "the run ended";
    Select({1});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_PAUSE));
    // Pausing the queued row removes only its queue mark; it still counts as idle.
    EXPECT_EQ(tally(), (std::vector<int>{0, 0, 1, 2})) << "the queued row paused";
    downloads[2]->Reset();
    downloads[0]->Reset();
    // After the two resets, all three rows count as idle.
    EXPECT_EQ(tally(), (std::vector<int>{0, 0, 3, 0})) << "both completed rows reset";
    frame->List()->RemoveItems({0}, false);
    // Dropping the removed row's download keeps the alias list matching the rows.
    downloads.erase(downloads.begin());
    EXPECT_EQ(tally(), (std::vector<int>{0, 0, 2, 0})) << "a resting row removed";
}

TEST_F(QueueTest, TheConcurrencyCommandStoresTheLimitShowsItAndRunsTheQueue)
{
    SetLimit(3);
    AddRows(4);
    Dispatch(ID_START_ALL);

    // The stored setting shows that this command means a limit of 2.
    ASSERT_TRUE(Dispatch(ID_CONCURRENCY_FIRST + 1));
    EXPECT_EQ(SettingLoad(AppCore().m_settings.ConcurrentDownloads), 2);
    const CToolBarCtrlEx& bar = *frame->ToolBar();
    EXPECT_EQ(bar.Buttons()[bar.CommandToIndex(ID_CONCURRENCY_DROPDOWN)].iBitmap, 12);
    EXPECT_EQ(frame->Commands().Query(ID_CONCURRENCY_FIRST + 1).check, 1);
    EXPECT_EQ(frame->Commands().Query(ID_CONCURRENCY_FIRST).check, 0);
    // Three runs under a new limit of 2: row 2 is paused back and marked queued, so the flags read
    // 0, 0, 1, 1.
    EXPECT_EQ(downloads[2]->GetState(), Pausing);
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(QueueTest, PauseClearsTheQueueFlagsFirstAndRunsTheQueueOnce)
{
    SetLimit(1);
    AddRows(3);
    Dispatch(ID_START_ALL);
    downloads[0]->EndRun(Paused); // a place is free, but row 2 is still marked queued
    Select({0, 1});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_PAUSE));
    // Row 1 was selected: it must not have been started by a pass over the queue
    // that ran before its own flag was cleared.
    EXPECT_EQ(Launches(), (std::vector<int>{1, 0, 1}));
    // The selected rows lose their marks first, then the one pass launches row 2, the only row
    // still queued.
    EXPECT_EQ(Queued(), (std::vector<int>{0, 0, 0}));

    Select({2});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_PAUSE));
    // Row 2 is now running, so pausing it directly leaves it Pausing.
    EXPECT_EQ(downloads[2]->GetState(), Pausing);
}

TEST_F(QueueTest, CommandsOnRowsTheyCannotActOnAreDisabled)
{
    // With no rows, both list-wide commands are refused.
    EXPECT_FALSE(Dispatch(ID_START_ALL));
    EXPECT_FALSE(Dispatch(ID_PAUSE_ALL));
    AddRows(2, Completed);
    Select({0, 1});
    // Completed rows can be neither started, paused nor queried, so each dispatch is refused and
    // nothing launches.
    EXPECT_FALSE(Dispatch(ID_DOWNLOAD_START));
    EXPECT_FALSE(Dispatch(ID_DOWNLOAD_PAUSE));
    EXPECT_FALSE(Dispatch(ID_DOWNLOAD_GET_INFO));
    EXPECT_EQ(Launches(), (std::vector<int>{0, 0}));
    EXPECT_EQ(downloads[0]->GetState(), Completed);
    // Start All stays enabled even when every row is Completed.
    EXPECT_TRUE(frame->Commands().Query(ID_START_ALL).enabled);
}

} // namespace
