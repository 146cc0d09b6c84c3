/*
 * Drives the main frame's scheduler through SchedulerTick, using the fixture's clock (now) and its
 * recorders for balloons, power calls, prompts and sleeps. The fixture sets a window from 9:00 to
 * 17:00 on one date, a limit of one download, balloons on and Pause All as the stop action. It
 * then builds the frame with the scheduler on, so the scheduler timer is already running. Rows use
 * ScriptedRunDownload, which counts launches without starting a worker. Tests check which rows
 * launch, the balloons shown, the stop action taken, and the scheduler's flag, setting and timer
 * afterwards.
 */
#include "UiFixture.h"

#include "app/SettingsTypes.h"
#include "app/VandrelCore.h"
#include "app/gui/Notifier.h"
#include "app/gui/PowerOffAtExit.h"
#include "engine/HttpDownloader.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/StringTable.h"
#include "support/DownloadBuilder.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QPointer>

#include <vector>

namespace {

// A download whose runs start no worker; the test ends them or lets them hang.
class ScriptedRunDownload : public CHttpDownloader
{
public:
    ScriptedRunDownload(const QString& url, CDownloadItem* item)
        : CHttpDownloader(url, TestEnvironment::root(), item)
    {
    }

    int launches = 0;

protected:
    // Counts the launch; with no worker, only the test changes the download afterwards.
    void LaunchWorker(bool) override { ++launches; }
};

class SchedulerTest : public UiFixture
{
protected:
    SchedulerTest()
    {
        // The settings are stored before the frame is created, so they are already in place when
        // it starts.
        CAppSettings& settings = AppCore().m_settings;
        settings.SchedulerStartTime = At(9, 0);
        settings.SchedulerStopTime = At(17, 0);
        SettingStore(settings.ScheduleAllItems, 0);
        SettingStore(settings.NotifyScheduler, 1);
        SettingStore(settings.ConcurrentDownloads, 1);
        SettingStore(settings.SchedulerStopAction, FinishPauseAll);
        SettingStore(settings.SchedulerOn, 1);
        // Noon lies inside the window, so the first tick starts the scheduler.
        now = At(12, 0);
        frame = new CMainFrame;
        frame->Create();
    }

    ~SchedulerTest() override
    {
        // Marks each scripted run as ended before the frame is deleted.
        for (ScriptedRunDownload* download : downloads)
            DownloadBuilder(*download).SetRunning(false);
        delete frame;
    }

    static SYSTEMTIME At(int hour, int minute)
    {
        // Every time falls on the same day, so only the hour and minute decide the comparisons.
        return SystemTimeFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(hour, minute)));
    }

    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* item = new CDownloadItem;
            auto* download = new ScriptedRunDownload(QStringLiteral("http://127.0.0.1:9/%1").arg(i), item);
            item->m_pDownloader = download;
            frame->List()->AddItem(item);
            downloads.push_back(download);
        }
    }

    std::vector<int> Launches() const
    {
        std::vector<int> launches;
        for (const ScriptedRunDownload* download : downloads)
            launches.push_back(download->launches);
        return launches;
    }

    QString Status(int row) const
    {
        QString text;
        frame->List()->GetItem(row)->GetStatusText(text);
        return text;
    }

    static int32_t SchedulerOn() { return SettingLoad(AppCore().m_settings.SchedulerOn); }

    // The notifier records each balloon as the title, a bar, then the text.
    static QString Balloon(TextId id) { return QStringLiteral("Vandrel|") + LoadResString(id); }

    // QPointer goes null when the frame deletes itself, which the exit tests check.
    QPointer<CMainFrame> frame;
    std::vector<ScriptedRunDownload*> downloads; // by row
};

TEST_F(SchedulerTest, TheStartTimeStartsTheScheduledRowsUnderTheLimitWithOneBalloon)
{
    AddRows(5);
    // Only rows 1 and 3 are scheduled, and ScheduleAllItems is 0.
    frame->List()->GetItem(1)->SetScheduled(true);
    frame->List()->GetItem(3)->SetScheduled(true);
    ASSERT_TRUE(frame->SchedulerTimer().isActive());
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons, QStringList{Balloon(TextId::SchedulerStarted)});
    EXPECT_EQ(notifier.infoFlags, QList<uint32_t>{NIIF_INFO});
    EXPECT_EQ(notifier.timeouts, QList<uint32_t>{3000});
    // Under a limit of 1, row 1 launches and row 3 waits behind it, its status showing both marks.
    EXPECT_EQ(Launches(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(Status(3), QStringLiteral("新建 (排队, 计划任务)"));
    EXPECT_TRUE(frame->m_bSchedulerRunning);

    // A second tick inside the window neither starts again nor shows another balloon.
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons.size(), 1) << "started once";
    EXPECT_EQ(Launches(), (std::vector<int>{0, 1, 0, 0, 0}));
}

TEST_F(SchedulerTest, AStartWithNothingScheduledStillSetsTheFlagAndTheStartTimeWaits)
{
    AddRows(2);
    // A minute before the start, nothing happens.
    now = At(8, 59);
    frame->SchedulerTick();
    EXPECT_TRUE(notifier.balloons.isEmpty());
    EXPECT_FALSE(frame->m_bSchedulerRunning);
    now = At(9, 0); // equal to the start, to the millisecond
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons, QStringList{Balloon(TextId::SchedulerStarted)});
    EXPECT_TRUE(frame->m_bSchedulerRunning);
    // Nothing is scheduled, so the start launches nothing, yet it still sets m_bSchedulerRunning.
    EXPECT_EQ(Launches(), (std::vector<int>{0, 0}));
}

TEST_F(SchedulerTest, BothTimesReachedStartAndStopInOnePassAndPauseAllEndsTheRun)
{
    SettingStore(AppCore().m_settings.ScheduleAllItems, 1);
    AddRows(3);
    // Runs from the fixture's sleep hook while the stop waits, ending row 0's paused run so the
    // wait finishes after one sleep.
    onSleep = [this] { DownloadBuilder(*downloads[0]).SetRunning(false); }; // the paused run ends
    // 18:00 is past both the start and the stop, so one tick does both.
    now = At(18, 0);
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons, (QStringList{Balloon(TextId::SchedulerStarted), Balloon(TextId::SchedulerStopped)}));
    // With every row scheduled and a limit of 1, row 0 launches; Pause All then pauses it and
    // clears the other rows' queue marks.
    EXPECT_EQ(Launches(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(downloads[0]->GetState(), Pausing);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(frame->List()->GetItem(row)->IsQueued()) << "queued rows must not start after the stop";
    EXPECT_FALSE(frame->m_bSchedulerRunning);
    EXPECT_EQ(SchedulerOn(), 0);
    EXPECT_FALSE(frame->SchedulerTimer().isActive());
    EXPECT_TRUE(frame && !frame->m_bExiting);
    EXPECT_TRUE(power.calls.isEmpty());
    // One 200 ms sleep: the wait saw the run ended at its first check.
    EXPECT_EQ(sleeps, QList<int>{200}) << "the run ended after one pass";
}

TEST_F(SchedulerTest, AStopWithoutAnActionEndsTheRunAndPausesNothing)
{
    SettingStore(AppCore().m_settings.ScheduleAllItems, 1);
    SettingStore(AppCore().m_settings.SchedulerStopAction, FinishNothing);
    AddRows(2);
    now = At(18, 0);
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons, (QStringList{Balloon(TextId::SchedulerStarted), Balloon(TextId::SchedulerStopped)}));
    // FinishNothing leaves row 0's run and row 1's queue mark as they were.
    EXPECT_EQ(downloads[0]->GetState(), NeedToPrepare) << "still running, not paused";
    EXPECT_TRUE(frame->List()->GetItem(1)->IsQueued());
    EXPECT_EQ(SchedulerOn(), 0);
    EXPECT_FALSE(frame->SchedulerTimer().isActive());
    // With the scheduler now off, a further tick does nothing.
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons.size(), 2) << "no second start";
    EXPECT_TRUE(sleeps.isEmpty());
}

TEST_F(SchedulerTest, SleepAndHibernateRunOnceAndTheProgramStays)
{
    struct Case
    {
        int32_t action;
        const char* call;
    };
    for (const Case& c : {Case{FinishSleep, "Suspend"}, Case{FinishHibernate, "Hibernate"}}) {
        power.calls.clear();
        SettingStore(AppCore().m_settings.SchedulerStopAction, c.action);
        SettingStore(AppCore().m_settings.SchedulerOn, 1);
        // ApplySettings starts the timer again after the previous case's stop switched the
        // scheduler off.
        frame->ApplySettings();
        now = At(18, 0);
        frame->SchedulerTick();
        EXPECT_EQ(power.calls, QStringList{QString::fromLatin1(c.call)});
        EXPECT_TRUE(frame && !frame->m_bExiting);
        EXPECT_EQ(SchedulerOn(), 0);
    }
}

TEST_F(SchedulerTest, TheExitActionLeavesWithoutAQuestion)
{
    SettingStore(AppCore().m_settings.SchedulerStopAction, FinishExit);
    now = At(18, 0);
    // The exit action ends the loop that RunEventLoop started, with code 0.
    const int code = RunEventLoop([this] { frame->SchedulerTick(); });
    // Processes deferred deletions so that the frame's own deletion takes effect and frame goes
    // null.
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(prompts.boxes.isEmpty());
    EXPECT_TRUE(power.calls.isEmpty());
}

TEST_F(SchedulerTest, ShutDownWaitsAtMostSixtySecondsThenLeavesAndPowersOffAfterTheSaves)
{
    SettingStore(AppCore().m_settings.SchedulerStopAction, FinishShutDown);
    SettingStore(AppCore().m_settings.ConfirmExit, 1);
    UiFixture::AddRow(*frame, true); // ignores the pause
    UiFixture::AddRow(*frame, true);
    now = At(18, 0);
    const int code = RunEventLoop([this] { frame->SchedulerTick(); });
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(frame) << "left although downloads still run";
    EXPECT_TRUE(prompts.boxes.isEmpty());
    // Worked figure: 300 waits of 200 ms make the 60 seconds allowed for runs that never end, and
    // five 2000 ms sleeps follow.
    QList<int> expected(300, 200);
    expected += QList<int>(5, 2000);
    EXPECT_EQ(sleeps, expected);
    EXPECT_TRUE(power.calls.isEmpty()) << "not before the saves";
    // Power-off happens only through RunIfRequested and only once, even when it is called twice.
    CPowerOffAtExit::RunIfRequested();
    CPowerOffAtExit::RunIfRequested();
    EXPECT_EQ(power.calls, QStringList{QStringLiteral("PowerOff")});
}

TEST_F(SchedulerTest, SwitchingTheSchedulerOffForgetsThatItHadStarted)
{
    AddRows(1);
    // At noon the scheduler starts.
    frame->SchedulerTick();
    ASSERT_TRUE(frame->m_bSchedulerRunning);
    SettingStore(AppCore().m_settings.SchedulerOn, 0);
    // Switching the scheduler off through ApplySettings clears the running flag and stops the
    // timer.
    frame->ApplySettings();
    EXPECT_FALSE(frame->m_bSchedulerRunning);
    EXPECT_FALSE(frame->SchedulerTimer().isActive());

    SettingStore(AppCore().m_settings.SchedulerOn, 1);
    frame->ApplySettings();
    // Back on, the next tick inside the window starts afresh, with a second start balloon.
    frame->SchedulerTick();
    EXPECT_EQ(notifier.balloons, (QStringList{Balloon(TextId::SchedulerStarted), Balloon(TextId::SchedulerStarted)}))
        << "a new start, not only a stop";
}

} // namespace
