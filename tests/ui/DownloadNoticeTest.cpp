/*
 * Drives the main frame's handling of download notices without any real transfer. Each test adds
 * rows through the fixture, sets a downloader's state and running flag with DownloadBuilder, then
 * calls OnDownloadNotify as the engine would. The fixture's fakes record what comes out: balloons
 * with their flags and timeouts, power calls and message boxes. The autosaved list file on disk is
 * also read back. The tests cover which balloon a final state gives, how balloon texts are cut,
 * and how the all-done action waits for idle, repeats, and is put off while a modal loop is open.
 */
#include "UiFixture.h"

#include "app/SettingsTypes.h"
#include "app/VandrelCore.h"
#include "app/gui/ModalLoops.h"
#include "app/gui/PowerOffAtExit.h"
#include "engine/DownloadState.h"
#include "engine/HttpDownloader.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadListFile.h"
#include "platform/BinaryReader.h"
#include "support/DownloadBuilder.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {

// Expected in place of the file title in the failure balloon of a row that has no title.
const QString kUrl = QStringLiteral("http://127.0.0.1:9/file.bin");
// The single balloon shown instead of the per-file one when the last running download completes
// with both completion notices on.
const QString kAllDone = QStringLiteral("已完成所有下载|没有剩余的正在运行的下载");

class DownloadNoticeTest : public UiFixture
{
protected:
    DownloadNoticeTest()
    {
        frame = new CMainFrame;
        frame->Create();
        CAppSettings& settings = AppCore().m_settings;
        // All three notices start on; the case table overrides them one case at a time.
        SettingStore(settings.NotifyFail, 1);
        SettingStore(settings.NotifyComplete, 1);
        SettingStore(settings.NotifyAllComplete, 1);
    }
    ~DownloadNoticeTest() override
    {
        delete frame;
        CPowerOffAtExit::RunIfRequested(); // into the fake: no request outlives its test
    }

    // Each row gets a title, empty by default, so a test states which name its balloon should
    // carry.
    CDownloadItem* AddRow(bool running, const QString& fileTitle = {})
    {
        CDownloadItem* item = UiFixture::AddRow(*frame, running);
        item->m_pDownloader->SetFileTitle(fileTitle);
        return item;
    }
    static void SetAllDone(FinishAction action) { SettingStore(AppCore().m_settings.AllDoneAction, int32_t(action)); }

    // The run ends in `state` and its final notice is handled, as the engine
    // orders it: the running flag is cleared before the notice.
    void End(CDownloadItem* item, int32_t state)
    {
        // The flag is cleared before the notice, as the engine does; a row left running would
        // still count as work under way for the all-done checks.
        DownloadBuilder(*item->m_pDownloader).SetState(state).SetRunning(false);
        frame->OnDownloadNotify(item->m_nId, state);
    }

    // The records of the autosaved list, each read to its end; none when the
    // file is missing or does not parse whole.
    static std::optional<uint32_t> AutosavedRecords()
    {
        QFile file(DataFolder() + QStringLiteral("/DefaultDownloadList.vrl"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<uint32_t> count = CDownloadListFile::ReadHeader(file);
        BinaryReader archive(&file);
        // Reading every record advances the file to its end only when the header's count matches
        // what was written, so the atEnd check rejects a short or padded file.
        for (uint32_t record = 0; count && record < *count; ++record)
            CDownloadListFile::ReadRecord(archive);
        return count && file.atEnd() ? count : std::nullopt;
    }

    QPointer<CMainFrame> frame;
};

TEST_F(DownloadNoticeTest, TheBalloonFollowsTheStateTheSettingsAndWhatElseIsAtWork)
{
    // Failures follow NotifyFail and name the title, or the URL when the title is empty. A
    // completion follows NotifyComplete and becomes kAllDone when no other row runs and both
    // completion notices are on. A completion with the per-file notice off while another row runs
    // shows nothing, and a pause shows nothing at all.
    const struct
    {
        int32_t state;
        const char* fileTitle;
        int notifyFail, notifyComplete, notifyAllComplete;
        bool otherRunning;
        QString balloon; // empty: none
        uint32_t flags;
    } cases[] = {
        {TransferringFailed, "a.zip", 1, 0, 0, false, QStringLiteral("下载失败|a.zip"), NIIF_ERROR},
        {PrepairingFailed, "", 1, 0, 0, true, QStringLiteral("下载失败|") + kUrl, NIIF_ERROR},
        {FinishingFailed, "a.zip", 0, 1, 1, false, {}, 0},
        {Completed, "a.zip", 0, 1, 1, false, kAllDone, NIIF_INFO},
        {Completed, "a.zip", 0, 1, 0, false, QStringLiteral("下载已完成|a.zip"), NIIF_INFO},
        {Completed, "a.zip", 0, 0, 1, true, {}, 0},
        {Completed, "a.zip", 0, 1, 1, true, QStringLiteral("下载已完成|a.zip"), NIIF_INFO},
        {Completed, "", 0, 1, 0, false, QStringLiteral("下载已完成|"), NIIF_INFO}, // no URL in its place
        {Paused, "a.zip", 1, 1, 1, false, {}, 0},
    };
    CAppSettings& settings = AppCore().m_settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", title \"" << c.fileTitle << "\"");
        SettingStore(settings.NotifyFail, c.notifyFail);
        SettingStore(settings.NotifyComplete, c.notifyComplete);
        SettingStore(settings.NotifyAllComplete, c.notifyAllComplete);
        // A fresh fake per case, so each expectation sees only this case's balloon.
        notifier = FakeNotifier();
        // Added before the row under test and still running while End handles the notice, so it
        // counts as other work.
        CDownloadItem* other = c.otherRunning ? AddRow(true) : nullptr;
        End(AddRow(true, QString::fromUtf8(c.fileTitle)), c.state);
        // Stopped afterwards so it does not count as running in later cases; the rows of every
        // case stay in the list.
        if (other)
            DownloadBuilder(*other->m_pDownloader).SetRunning(false);
        if (c.balloon.isEmpty()) {
            EXPECT_TRUE(notifier.balloons.isEmpty()) << notifier.balloons.join(u',').toStdString();
            continue;
        }
        EXPECT_EQ(notifier.balloons, QStringList{c.balloon});
        EXPECT_EQ(notifier.infoFlags, QList<uint32_t>{c.flags});
        // Every download balloon here uses a timeout of 10000, whatever its kind.
        EXPECT_EQ(notifier.timeouts, QList<uint32_t>{10000});
    }
}

TEST_F(DownloadNoticeTest, BalloonTextsAreCutWithoutSplittingASurrogatePair)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xA6"); // two UTF-16 units
    const struct
    {
        QString in;
        // Expected cuts in UTF-16 units: the title keeps at most 63, the text at most 255, one
        // fewer when the last unit kept would be the first half of a pair. For example, with 254
        // units before the emoji, the pair sits at units 255 and 256, so the text keeps 254.
        qsizetype titleUnits, textUnits;
    } cases[] = {
        {QString(100, u'a'), 63, 100},
        {QString(300, u'b'), 63, 255},
        {QString(63, u'c'), 63, 63},
        {QString(62, u'd') + emoji + QString(200, u'e'), 62, 255}, // the title's cut would fall inside the pair
        {QString(253, u'f') + emoji + u'g', 63, 255},              // the pair fits the text whole
        {QString(254, u'h') + emoji, 63, 254},
    };
    for (const auto& c : cases) {
        notifier = FakeNotifier();
        // The same string is passed as title and text so both cuts are checked against one input.
        frame->ShowBalloon(c.in, c.in, NIIF_INFO, 3000);
        ASSERT_EQ(notifier.balloons.size(), 1);
        EXPECT_EQ(notifier.balloons[0], c.in.left(c.titleUnits) + u'|' + c.in.left(c.textUnits));
        EXPECT_EQ(notifier.timeouts, QList<uint32_t>{3000});
    }
}

TEST_F(DownloadNoticeTest, ACompletedDownloadLosesItsQueuedAndScheduledFlags)
{
    CDownloadItem* item = AddRow(true, QStringLiteral("a.zip"));
    item->SetQueued(true);
    item->SetScheduled(true);
    End(item, Completed);
    EXPECT_FALSE(item->IsQueued());
    EXPECT_FALSE(item->IsScheduled());
    EXPECT_EQ(notifier.balloons, QStringList{kAllDone}) << "its own flag no longer counts it as waiting";
}

TEST_F(DownloadNoticeTest, AFileAllocatedNoticeOfAFinishedRunLeavesTheRestToItsFinalNotice)
{
    // Sleep is chosen so an action carried out too early would show up as a Suspend call.
    SetAllDone(FinishSleep);
    CDownloadItem* item = AddRow(true, QStringLiteral("a.zip"));
    item->SetScheduled(true);
    // The run was fast: already final when its first notice is handled.
    DownloadBuilder(*item->m_pDownloader).SetState(Completed).SetRunning(false);
    // A non-final notice for a row already completed and stopped triggers the autosave. The rest
    // of the final handling is left to the Completed notice that follows.
    frame->OnDownloadNotify(item->m_nId, FileAllocated);
    EXPECT_EQ(AutosavedRecords(), 1u);
    EXPECT_TRUE(notifier.balloons.isEmpty());
    EXPECT_TRUE(power.calls.isEmpty());
    EXPECT_TRUE(item->IsScheduled());

    frame->OnDownloadNotify(item->m_nId, Completed);
    EXPECT_EQ(notifier.balloons, QStringList{kAllDone});
    EXPECT_EQ(power.calls, QStringList{QStringLiteral("Suspend")});
    EXPECT_FALSE(item->IsScheduled());
}

TEST_F(DownloadNoticeTest, NoticesForRowsThatAreGoneAreDropped)
{
    SetAllDone(FinishSleep);
    CDownloadItem* item = AddRow(false);
    // The id is kept so a notice can still be sent after its row is removed.
    const uint64_t id = item->m_nId;
    DownloadBuilder(*item->m_pDownloader).SetState(Completed);
    frame->List()->RemoveItems({0}, false);
    frame->OnDownloadNotify(id, Completed);
    EXPECT_TRUE(notifier.balloons.isEmpty());
    EXPECT_TRUE(power.calls.isEmpty());
}

TEST_F(DownloadNoticeTest, TheAllDoneActionRunsOnceNothingRunsOrWaitsAndAgainAtEachLaterNotice)
{
    const struct
    {
        FinishAction action;
        const char* powerCall; // null: none
        bool exits;
    } cases[] = {
        {FinishNothing, nullptr, false}, {FinishPauseAll, nullptr, false},
        {FinishSleep, "Suspend", false}, {FinishHibernate, "Hibernate", false},
        {FinishExit, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action);
        // An earlier case's exit frees the frame, which the QPointer then shows as null, so a new
        // frame is built.
        if (!frame) {
            frame = new CMainFrame;
            frame->Create();
        }
        power.calls.clear();
        SetAllDone(c.action);
        CDownloadItem* first = AddRow(true);
        CDownloadItem* second = AddRow(true);
        // Pausing one of two running rows leaves the other at work, so the action must not run
        // yet.
        End(first, Paused);
        EXPECT_TRUE(power.calls.isEmpty()) << "another one still runs";
        End(second, Completed);
        const QStringList once = c.powerCall ? QStringList{QString::fromLatin1(c.powerCall)} : QStringList{};
        EXPECT_EQ(power.calls, once);
        // An exit frees the frame through a deferred delete, so the result only shows once those
        // have run.
        RunDeferredDeletes();
        EXPECT_EQ(!frame, c.exits);
        if (!frame)
            continue;
        // Carrying the action out does not reset it: the next idle notice repeats it.
        DownloadBuilder(*second->m_pDownloader).SetRunning(true);
        End(second, Paused);
        EXPECT_EQ(power.calls, once + once);
        // Row 1 is removed before row 0 so the second index still names the same row.
        frame->List()->RemoveItems({1}, false);
        frame->List()->RemoveItems({0}, false);
    }
    // Exit alone requests no power-off, so nothing is left to run here.
    CPowerOffAtExit::RunIfRequested();
    EXPECT_TRUE(power.calls.isEmpty());
}

TEST_F(DownloadNoticeTest, ShutDownRunsTheExitFirstAndPowersOffAtTheProcesssEnd)
{
    SetAllDone(FinishShutDown);
    // Loaded from empty storage first, so the autosave is expected to hold exactly the two rows
    // added next.
    frame->LoadDownloadList(); // a first start: nothing stored yet
    AddRow(false);
    End(AddRow(true), Completed);
    RunDeferredDeletes();
    EXPECT_FALSE(frame) << "the exit ran, without a question";
    EXPECT_TRUE(prompts.boxes.isEmpty());
    EXPECT_EQ(AutosavedRecords(), 2u) << "the list is written whole";
    EXPECT_TRUE(power.calls.isEmpty()) << "nothing is switched off before the saves after the exit";
    // Called twice to show the power-off is carried out once.
    CPowerOffAtExit::RunIfRequested();
    CPowerOffAtExit::RunIfRequested();
    EXPECT_EQ(power.calls, QStringList{QStringLiteral("PowerOff")});
}

TEST_F(DownloadNoticeTest, AnAllDoneExitDuringAModalDialogRunsAtTheNextTickWithNoneOpen)
{
    SetAllDone(FinishExit);
    frame->show();
    CDownloadItem* item = AddRow(true);
    bool frameAliveAfterDialog = false;
    const int code = RunEventLoop([&] {
        QDialog dialog(frame);
        // A zero timer delivers the final notice from inside the dialog's own event loop, so the
        // exit is asked for while a modal loop is open.
        QTimer::singleShot(0, [&] { End(item, Completed); });
        dialog.exec();
        frameAliveAfterDialog = frame && !frame->m_bExiting;
    });
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(frameAliveAfterDialog) << "not destroyed under the dialog's loop";
    EXPECT_FALSE(frame);
}

TEST_F(DownloadNoticeTest, ADeferredShutDownThatNoLongerAppliesTakesThePowerOffWithIt)
{
    SetAllDone(FinishShutDown);
    CDownloadItem* item = AddRow(true);
    {
        // While this scope lives a modal loop counts as open, so the shut-down is only marked
        // pending.
        const CModalLoops::Scope modal;
        End(item, Completed);
        ASSERT_TRUE(frame->IsExitPending());
        // A new running row means the pending exit no longer applies; the wait below sees it
        // dropped once the scope has closed.
        AddRow(true); // something starts before the loop closes
    }
    ASSERT_TRUE(WaitFor([this] { return !frame->IsExitPending(); }));
    RunDeferredDeletes(); // an exit carried out after all would have freed the frame
    ASSERT_TRUE(frame);
    CPowerOffAtExit::RunIfRequested();
    EXPECT_TRUE(power.calls.isEmpty()) << "the dropped exit dropped its power-off";

    // Row 1 is the one added inside the scope; stopping it lets the next notice find nothing
    // running.
    DownloadBuilder(*frame->List()->GetItem(1)->m_pDownloader).SetRunning(false);
    {
        const CModalLoops::Scope modal;
        End(frame->List()->GetItem(1), Paused);
    }
    // With nothing running, the pending exit is carried out after the scope closes and the frame
    // is freed.
    ASSERT_TRUE(WaitFor([this] { return !frame; }));
    // The power-off still waits for the end of the process.
    EXPECT_TRUE(power.calls.isEmpty());
    CPowerOffAtExit::RunIfRequested();
    EXPECT_EQ(power.calls, QStringList{QStringLiteral("PowerOff")});
}

} // namespace
