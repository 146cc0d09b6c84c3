/*
 * Drives the download manager's main window end to end and checks what it shows, what it saves and
 * how it shuts down. Each test builds a CMainFrame through FrameTest and acts on it through
 * commands, timer ticks, close and exit requests. It then checks the fixture's recorders: the tray
 * stub, the prompt stub with its queued answers, the recorded sleeps and the settings file, which
 * persists between frames within one test. A window's saved state is checked by exiting or
 * deleting one frame, then creating a fresh frame that must restore it. Exits run through deferred
 * deletion, so tests pump RunDeferredDeletes or an event loop before checking that the frame is
 * gone.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "app/gui/QtPrompts.h"
#include "app/gui/QtTranslation.h"
#include "engine/DownloadNotifySink.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/SetAsideDownloads.h"
#include "mainframe/SpeedMeterWnd.h"
#include "mainframe/StatusBarEx.h"
#include "mainframe/ToolBarCtrlEx.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/WindowPlacement.h"
#include "platform/Profile.h"
#include "support/DownloadBuilder.h"
#include "support/ProfileFixture.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QtEndian>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Owns at most one frame at a time. Tests that recreate the window assign MakeFrame again only
// after the previous frame has been deleted.
class FrameTest : public UiFixture
{
protected:
    // frame is a QPointer, so after the exit path or a test has deleted the window it reads null
    // here and the delete does nothing.
    ~FrameTest() override { delete frame; }

    CMainFrame* MakeFrame()
    {
        frame = new CMainFrame;
        // Create builds the bars, the list and the tray icon and restores the saved layout. The
        // tests below that restore layouts from the settings file rely on it doing so.
        frame->Create();
        return frame;
    }

    CDownloadItem* AddRow(bool running, bool queued = false) { return UiFixture::AddRow(*frame, running, queued); }

    // The exit, then the deletion it scheduled; true when the frame is gone.
    bool ExitAndDelete(bool ask)
    {
        // With ask true, the question is shown only when something is running and ConfirmExit is
        // on. The stubbed answer decides whether the exit goes ahead.
        frame->RequestExit(ask);
        RunDeferredDeletes();
        // The QPointer turns null only once the deferred delete has run, so this reports whether
        // the exit really completed.
        return !frame;
    }

    // Opens the same file the frame writes, so the checks read what the last frame stored on exit.
    static QSettings Ini() { return QSettings(IniPath(), QSettings::IniFormat); }

    QPointer<CMainFrame> frame;
};

} // namespace

TEST_F(FrameTest, CreationBuildsTheBarsTheListTheStatusBarAndTheTrayIcon)
{
    MakeFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vandrel"));
    EXPECT_EQ(frame->centralWidget(), frame->View());
    EXPECT_EQ(frame->View()->model()->columnCount(), 17);
    EXPECT_TRUE(frame->findChild<QToolBar*>(QStringLiteral("ToolBar")));
    EXPECT_TRUE(frame->findChild<QToolBar*>(QStringLiteral("SpeedMeterBar")));
    // Ready text as the status bar's idle message.
    EXPECT_EQ(frame->StatusBar()->MessageText(), QStringLiteral("就绪"));
    EXPECT_TRUE(tray.shown);
    // The tray recorder logs every icon set. A fresh frame has set exactly one, the plain icon
    // 128.
    EXPECT_EQ(tray.icons, QList<int>{128});
    EXPECT_EQ(tray.toolTip, QStringLiteral("Vandrel"));
    EXPECT_TRUE(frame->acceptDrops());
    EXPECT_FALSE(frame->SchedulerTimer().isActive());
    // A null popup menu means right-clicking the bars offers no show/hide menu.
    EXPECT_EQ(static_cast<QMainWindow*>(frame.data())->createPopupMenu(), nullptr);
    QAction* exit = nullptr;
    // Keeps the first match across the menus, so the exit command only has to sit in one of them.
    for (QAction* menu : frame->menuBar()->actions())
        exit = exit ? exit : CCommandTable::FindAction(menu->menu(), ID_APP_EXIT);
    EXPECT_TRUE(exit);

    frame->show();
    // Asking for 100 x 100 still yields at least 200 in each direction, which shows the frame
    // enforces a minimum size.
    frame->resize(100, 100);
    EXPECT_GE(frame->width(), 200);
    EXPECT_GE(frame->height(), 200);
}

TEST_F(FrameTest, ApplySettingsSwitchesTheSchedulerTimerAndShowsTheClampedConcurrency)
{
    MakeFrame();
    CAppSettings& settings = AppCore().m_settings;
    // The scheduler is switched on before the loop, so the ApplySettings calls inside it leave the
    // timer running for the check after the loop.
    SettingStore(settings.SchedulerOn, 1);
    const struct
    {
        int32_t concurrency;
        int32_t image;
    } cases[] = {{5, 15}, {1, 11}, {8, 18}, {0, 11}, {-3, 11}, {99, 18}};
    // Each case gives the image index of the concurrency drop-down. The stored count is clamped to
    // 1..8 and shown as image 10 plus the clamped value. For example, 5 gives 15, while 0 and -3
    // both give 11 and 99 gives 18.
    for (const auto& test : cases) {
        SettingStore(settings.ConcurrentDownloads, test.concurrency);
        frame->ApplySettings();
        const CToolBarCtrlEx& toolBar = *frame->ToolBar();
        EXPECT_EQ(toolBar.Buttons()[toolBar.CommandToIndex(ID_CONCURRENCY_DROPDOWN)].iBitmap, test.image)
            << test.concurrency;
    }
    EXPECT_TRUE(frame->SchedulerTimer().isActive());
    // Any ApplySettings with the scheduler on leaves the timer at this interval. Turning the
    // scheduler off stops it.
    EXPECT_EQ(frame->SchedulerTimer().interval(), 50000);
    SettingStore(settings.SchedulerOn, 0);
    frame->ApplySettings();
    EXPECT_FALSE(frame->SchedulerTimer().isActive());
}

TEST_F(FrameTest, ThePlacementIsSavedAsTheNormalRectangleAndComesBackMaximised)
{
    MakeFrame();
    // The normal rectangle is set before maximising, so the saved rectangle must hold it rather
    // than the maximised size.
    frame->setGeometry(60, 70, 500, 400);
    frame->showMaximized();
    ASSERT_TRUE(ExitAndDelete(false));
    {
        QSettings ini = Ini();
        // MainWindowRect is a 16-byte value: the rectangle written as little-endian 32-bit
        // integers.
        EXPECT_EQ(ini.value("Settings/WindowPlacement/MainWindowRect").toByteArray().toHex(' '),
                  QByteArray("3c 00 00 00 46 00 00 00 30 02 00 00 d6 01 00 00"));
        EXPECT_EQ(ini.value("Settings/WindowPlacement/ShowCmd").toInt(), 3);
        EXPECT_EQ(ini.value("Settings/WindowPlacement/Flags").toInt(), 0);
    }

    MakeFrame();
    // ShowAtStart reads the placement that the first frame saved on exit.
    frame->ShowAtStart(false);
    EXPECT_TRUE(frame->isMaximized());
    frame->showNormal();
    // Restoring from maximised gives back exactly the rectangle set in the first half.
    EXPECT_EQ(frame->geometry(), QRect(60, 70, 500, 400));
    frame->showMaximized();
    // Minimising from maximised is saved differently from a plain maximised window: ShowCmd and
    // Flags both change.
    frame->showMinimized();
    ASSERT_TRUE(ExitAndDelete(false));
    QSettings ini = Ini();
    EXPECT_EQ(ini.value("Settings/WindowPlacement/ShowCmd").toInt(), 1);
    EXPECT_EQ(ini.value("Settings/WindowPlacement/Flags").toInt(), 2);
}

TEST_F(FrameTest, AStoredRectangleOfAnotherSizeIsIgnoredWithItsShowCommand)
{
    MakeFrame();
    frame->ShowAtStart(false);
    // Recorded from a run with no stored placement, so it is the default geometry every rejected
    // value must fall back to.
    const QRect factory = frame->geometry(); // 900 x 600 centred, or what of it the screen holds
    delete frame;
    // The stored rectangle must be exactly 16 bytes. 15 and 17 bytes straddle that size, and each
    // is discarded together with the maximised ShowCmd stored next to it.
    for (const int size : {15, 17}) {
        WriteIniFixture(IniPath(), [size](QSettings& ini) {
            ini.setValue("Settings/WindowPlacement/MainWindowRect", QByteArray(size, '\x10'));
            ini.setValue("Settings/WindowPlacement/ShowCmd", 3);
        });
        MakeFrame();
        frame->ShowAtStart(false);
        EXPECT_FALSE(frame->isMaximized()) << size;
        EXPECT_EQ(frame->geometry(), factory) << size;
        delete frame;
    }
}

// Stored at twice the scale: the window must come back on the screen, whole.
TEST_F(FrameTest, AStoredRectangleLargerThanTheScreenComesBackInsideItsWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Starts inside the work area, but twice its size in both directions.
    const QRect stored(work.x() + 10, work.y() + 10, 2 * work.width(), 2 * work.height());
    WriteIniFixture(IniPath(), [&stored](QSettings& ini) {
        ini.setValue("Settings/WindowPlacement/MainWindowRect", WinRectToBytes(WinRect::FromQRect(stored)));
    });
    MakeFrame();
    frame->ShowAtStart(false);
    // The whole frame, title bar included, must fill the work area exactly, not just the client
    // area.
    EXPECT_EQ(frame->frameGeometry(), work) << "the frame too";
}

TEST_F(FrameTest, TheBarStateRoundTripsAndTheSpeedMeterSettingHasTheLastWord)
{
    MakeFrame();
    frame->show();
    // Toggles the status bar off, which is stored as StatusBar 0. The tool bar is hidden directly,
    // which is stored in the dock state.
    ASSERT_TRUE(frame->Commands().Dispatch(ID_VIEW_STATUS_BAR));
    frame->ToolBar()->hide();
    ASSERT_TRUE(ExitAndDelete(false));
    const QByteArray state = Ini().value("Settings/DockState/State").toByteArray();
    EXPECT_FALSE(state.isEmpty());
    EXPECT_EQ(Ini().value("Settings/DockState/StatusBar").toInt(), 0);
    // The tool-bar layout has a fixed encoded size.
    EXPECT_EQ(Ini().value("Settings/ToolBar").toByteArray().size(), 984);

    // The speed meter is switched off in the settings after its bar was saved as visible. On
    // restore, the setting wins over the saved dock state.
    SettingStore(AppCore().m_settings.ShowSpeedMeter, 0);
    MakeFrame();
    frame->show();
    EXPECT_TRUE(frame->StatusBar()->isHidden());
    EXPECT_TRUE(frame->ToolBar()->isHidden());
    EXPECT_TRUE(frame->findChild<QToolBar*>(QStringLiteral("SpeedMeterBar"))->isHidden());
    // The View menu's status-bar check follows the restored hidden state.
    EXPECT_FALSE(frame->Commands().Query(ID_VIEW_STATUS_BAR).check);
    ASSERT_TRUE(ExitAndDelete(false));
    // A frame that started with the status bar hidden stores it as hidden again on exit.
    EXPECT_EQ(Ini().value("Settings/DockState/StatusBar").toInt(), 0) << "a hidden bar stays hidden";
}

namespace {

// Aborts the test binary when the scope is still open after a long while: a
// start-up that hangs fails with a message instead of running into the
// harness's timeout (or, as a stall that ends, passing late).
class HangGuard
{
public:
    // Starts the watcher thread at once. m_watcher is declared after the mutex, the condition
    // variable and the flag, so these exist before the thread touches them.
    explicit HangGuard(std::string what)
        : m_watcher([this, what = std::move(what)] {
              std::unique_lock lock(m_mutex);
              // Waiting with a predicate copes with spurious wake-ups, and also with the flag
              // being set before the wait began. A full 60 seconds without the flag aborts the
              // whole binary.
              if (!m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_finished; })) {
                  std::fprintf(stderr, "hung: %s\n", what.c_str());
                  std::abort();
              }
          })
    {
    }
    // Sets the flag under the lock and then wakes the watcher, so it returns at once instead of
    // sleeping out its 60 seconds. The join keeps the thread from outliving the members it reads.
    ~HangGuard()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_watcher.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watcher;
};

// Takes the array by value and returns a patched copy, so each damaged case starts from an
// untouched original.
QByteArray WithInt32At(QByteArray value, int offset, quint32 number)
{
    qToBigEndian(number, value.data() + offset); // Qt's state stream is big-endian
    return value;
}

// The tool-bar and column values are stored little-endian, unlike the dock state.
QByteArray WithLittleInt32At(QByteArray value, int offset, qint32 number)
{
    qToLittleEndian(number, value.data() + offset);
    return value;
}

} // namespace

TEST_F(FrameTest, ADamagedBarStateToolBarOrColumnsValueGivesTheFactoryLayoutWithoutHanging)
{
    MakeFrame();
    // Recorded before anything is written to the settings, so these three values are the factory
    // layout that every damaged value must fall back to.
    const QByteArray factoryState = frame->saveState(1);
    const QByteArray factoryBar = frame->ToolBar()->SaveLayout();
    const QByteArray factoryColumns = frame->View()->SaveColumns();
    frame->ToolBar()->hide();
    // Differs from factoryState only in the hidden tool bar. That makes a wrongly accepted value
    // visible, and the final check uses it to prove that a sound value is still restored.
    const QByteArray hiddenBar = frame->saveState(1);
    delete frame;
    // The offsets below: version marker and version, the dock section (marker,
    // no areas, central size, four corners), then the tool-bar section: marker,
    // line count, the line's dock area and its bar count.
    constexpr int kDockAreas = 9;
    // The offsets assume the layout Qt writes for this window: no dock areas, and a single
    // tool-bar line holding both bars.
    constexpr int kToolBarMarker = 37;
    constexpr int kLines = 38;
    constexpr int kLineBars = 46;
    // These two checks confirm that assumed layout before anything is patched. If Qt's state
    // stream ever changes shape, the test stops here instead of corrupting the wrong bytes.
    ASSERT_EQ(uchar(factoryState[kToolBarMarker]), 0xfc) << factoryState.toHex(' ').toStdString();
    ASSERT_EQ(qFromBigEndian<quint32>(factoryState.constData() + kLineBars), 2u);
    constexpr quint32 kHuge = 0x7fffffff;
    const QString state = QStringLiteral("Settings/DockState/State");
    const QString bar = QStringLiteral("Settings/ToolBar");
    const QString columns = QStringLiteral("Settings/Columns");
    // Record 3 (pause) takes record 2's command (start): two buttons of one command.
    const QByteArray twoStarts = WithLittleInt32At(factoryBar, 4 + 3 * 28 + 4, ID_DOWNLOAD_START);
    // The offsets read the tool-bar value as a 4-byte header followed by 28-byte records, with
    // each record's command 4 bytes in. This replaces record 2's command with a number no command
    // uses.
    const QByteArray strangeCommand = WithLittleInt32At(factoryBar, 4 + 28 * 2 + 4, 4242);
    QByteArray unknownSection = hiddenBar;
    unknownSection[kToolBarMarker] = char(0xf9); // floating dock tabs
    const struct
    {
        const char* what;
        QString key;
        QByteArray value;
    } damaged[] = {
        {"truncated", state, hiddenBar.chopped(3)},
        {"wrong version marker", state, WithInt32At(hiddenBar, 0, 0xfe)},
        {"another version", state, WithInt32At(hiddenBar, 4, 2)},
        {"dock areas in a window without docks", state, WithInt32At(hiddenBar, kDockAreas, 1)},
        {"huge line count", state, WithInt32At(hiddenBar, kLines, kHuge)},
        {"huge bar count", state, WithInt32At(hiddenBar, kLineBars, kHuge)},
        {"more bars than the window has", state, WithInt32At(hiddenBar, kLineBars, 3)},
        {"a section the window cannot have", state, unknownSection},
        {"trailing garbage", state, hiddenBar + QByteArray("\xfc\0\0\0\0", 5)},
        {"a section twice", state, hiddenBar + hiddenBar.mid(kToolBarMarker)},
        {"oversized", state, hiddenBar + QByteArray(1 << 16, '\0')},
        {"two buttons of one command", bar, twoStarts},
        {"an unknown command", bar, strangeCommand},
        {"more columns than the list has", columns, WithLittleInt32At(factoryColumns, 0, 18)},
    };
    // Each damaged value is written alone, over the fixture's file, and a fresh frame must still
    // start within the guard's minute.
    for (const auto& test : damaged) {
        SCOPED_TRACE(test.what);
        WriteIniFixture(IniPath(), [&test](QSettings& ini) { ini.setValue(test.key, test.value); });
        {
            // The guard covers only construction, since a damaged value could loop forever while
            // being read.
            const HangGuard guard(test.what);
            MakeFrame();
        }
        // The tool bar is visible again, so the hidden state carried by each hiddenBar-based value
        // was dropped along with the damage.
        EXPECT_FALSE(frame->ToolBar()->isHidden());
        EXPECT_EQ(frame->saveState(1), factoryState);
        EXPECT_EQ(frame->ToolBar()->SaveLayout(), factoryBar);
        // The column value's leading count claims 18 columns in its damaged case, one more than
        // the 17 the list has.
        EXPECT_EQ(frame->View()->SaveColumns(), factoryColumns);
        delete frame;
    }

    WriteIniFixture(IniPath(), [&](QSettings& ini) { ini.setValue(state, hiddenBar); });
    MakeFrame();
    // The same key written with the undamaged value is applied, so the checks above prove
    // rejection, not a restore that never happens.
    EXPECT_TRUE(frame->ToolBar()->isHidden()) << "a sound value is restored";
}

TEST_F(FrameTest, ClosingHidesToTheTrayWithItsWindowsAndTheHandOffBringsThemBack)
{
    MakeFrame();
    frame->show();
    // A child dialog of the frame, to show that hiding to the tray takes the frame's other windows
    // along.
    auto* dialog = new QDialog(frame);
    dialog->show();
    // With the tray available and the minimise-to-tray option on by default, close hides the
    // window instead of exiting.
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(tray.shown);

    // The hand-off from a second start shows the frame and the dialog that was hidden with it.
    frame->ShowFromHandOff();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(dialog->isVisible());
}

// Nothing could bring a window hidden without a tray back, so closing exits as
// the option's off state does, question included, and the option is kept.
TEST_F(FrameTest, WithoutATrayClosingExitsAndAsksWhileDownloadsRun)
{
    tray.available = false;
    MakeFrame();
    frame->show();
    CDownloadItem* running = AddRow(true);
    // The prompt stub answers No once. That cancels the exit the close turned into, because a
    // download is running.
    prompts.answers = {IDNO};
    frame->close();
    RunDeferredDeletes();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible()) << "declined: the window stays";
    // A declined close leaves the window shown and not minimised.
    EXPECT_FALSE(frame->isMinimized());
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].flags, MB_YESNO | MB_ICONQUESTION);

    DownloadBuilder(*running->m_pDownloader).SetRunning(false);
    // The close is issued inside a running event loop because the exit ends that loop. An exit
    // code of 0 shows it ended normally.
    const int code = RunEventLoop([this] { frame->close(); });
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(frame);
    EXPECT_EQ(prompts.boxes.size(), 1) << "nothing runs any more: no question";
    // Without a tray, closing exits, but the option itself is not cleared from the settings.
    EXPECT_NE(SettingLoad(AppCore().m_settings.MinimizeToTray), 0) << "the option is kept";
}

TEST_F(FrameTest, TheHandOffBringsAWindowMinimisedFromMaximisedBackMaximised)
{
    MakeFrame();
    frame->showMaximized();
    frame->showMinimized();
    frame->ShowFromHandOff();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_FALSE(frame->isMinimized());
}

TEST_F(FrameTest, ClosingWithoutTheTrayOptionExits)
{
    SettingStore(AppCore().m_settings.MinimizeToTray, 0);
    MakeFrame();
    frame->show();
    const int code = RunEventLoop([this] { frame->close(); });
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(frame);
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(FrameTest, TheTrayTipCountsTheWaitingDownloadsAndTheIconAnimatesWhileTheyRun)
{
    MakeFrame();
    // One tick with no rows leaves the tip as the bare title.
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    EXPECT_EQ(tray.toolTip, QStringLiteral("Vandrel"));
    AddRow(false, true);
    AddRow(false, true);
    CDownloadItem* running = AddRow(true);
    // Three rows count as waiting: two queued and one running. The idle fourth row does not count.
    AddRow(false);
    tray.icons.clear();
    // Fourteen ticks step through frames 448 to 460 once and wrap to 448, so the animation cycles
    // through 13 icons.
    for (int tick = 0; tick < 14; ++tick)
        frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    EXPECT_EQ(tray.toolTip, QStringLiteral("Vandrel（等待下载：3）"));
    QList<int> frames;
    for (int id = 448; id <= 460; ++id)
        frames << id;
    EXPECT_EQ(tray.icons, frames << 448);

    tray.icons.clear();
    DownloadBuilder(*running->m_pDownloader).SetRunning(false);
    for (CDownloadItem* item : {frame->List()->GetItem(0), frame->List()->GetItem(1)})
        item->SetQueued(false);
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    // Two ticks with nothing running record only one icon: the plain one is set once when the
    // animation stops, and not again.
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    EXPECT_EQ(tray.icons, QList<int>{128}) << "the plain icon once, then nothing";
    EXPECT_EQ(tray.toolTip, QStringLiteral("Vandrel"));

    // The icon list is not cleared here. With animation off, the tick must add no icon at all, and
    // the tip still counts the single queued row.
    SettingStore(AppCore().m_settings.AnimateTrayIcon, 0);
    frame->List()->GetItem(0)->SetQueued(true);
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    EXPECT_EQ(tray.icons, QList<int>{128});
    EXPECT_EQ(tray.toolTip, QStringLiteral("Vandrel（等待下载：1）"));
}

TEST_F(FrameTest, ExitWithNothingRunningAsksNothing)
{
    MakeFrame();
    // A queued row is not running, so the exit asks nothing, waits nothing and shows no wait
    // panel.
    AddRow(false, true);
    ASSERT_TRUE(ExitAndDelete(true));
    EXPECT_TRUE(prompts.boxes.isEmpty());
    EXPECT_TRUE(sleeps.isEmpty());
    EXPECT_TRUE(TopLevel(QStringLiteral("TerminateDialog")) == nullptr);
}

TEST_F(FrameTest, AnExitAnsweredNoChangesNothing)
{
    MakeFrame();
    CDownloadItem* running = AddRow(true);
    // ExitDeclined is emitted once per exit the user refuses.
    QSignalSpy declined(frame.data(), &CMainFrame::ExitDeclined);
    prompts.answers = {IDNO};
    frame->RequestExit(true);
    RunDeferredDeletes();
    ASSERT_TRUE(frame);
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("有些下载正在运行，您真的要退出吗?"));
    EXPECT_EQ(prompts.boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(declined.count(), 1);
    EXPECT_FALSE(frame->m_bExiting);
    // Declining happens before anything is paused, so the download keeps its untouched state.
    EXPECT_EQ(running->m_pDownloader->GetState(), NeedToPrepare) << "nothing paused";

    SettingStore(AppCore().m_settings.ConfirmExit, 0);
    // With ConfirmExit off, no question is asked. The running download is stopped at the first
    // wait, so the exit completes after a single pause pass.
    onSleep = [running] { DownloadBuilder(*running->m_pDownloader).SetRunning(false); };
    ASSERT_TRUE(ExitAndDelete(true));
    EXPECT_EQ(prompts.boxes.size(), 1) << "ConfirmExit off: no question";
}

// The real box under Qt's Chinese translation, as the program loads it: no
// English "Yes" in a Chinese window.
TEST_F(FrameTest, TheExitQuestionAsksInChineseWithChineseButtons)
{
    // Installs Qt's own Chinese translation the way the program does, so the real message box
    // takes its button texts from it.
    std::unique_ptr<QTranslator> translation(InstallQtTranslation());
    ASSERT_TRUE(translation) << "qtbase_zh_CN.qm is missing: Debian's qt6-translations-l10n";
    CQtPrompts realPrompts;
    // Swaps the fixture's prompt stub for the real Qt prompts for this one question. The stub is
    // put back right after the exit request returns.
    SetPrompts(&realPrompts);
    MakeFrame();
    AddRow(true);
    QStringList buttons;
    // A zero-delay timer fires inside the message box's own event loop, which is the only point
    // where the modal box exists to be inspected.
    QTimer::singleShot(0, [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No})
            buttons << box->button(button)->text().remove(u'&');
        // Answering No returns from RequestExit, so the test continues with the frame still alive.
        box->button(QMessageBox::No)->click();
    });
    frame->RequestExit(true);
    SetPrompts(&prompts);
    ASSERT_EQ(buttons.size(), 2);
    // The mnemonic letter may follow in brackets: "是(Y)".
    EXPECT_TRUE(buttons[0].startsWith(QStringLiteral("是"))) << buttons[0].toStdString();
    EXPECT_TRUE(buttons[1].startsWith(QStringLiteral("否"))) << buttons[1].toStdString();
    EXPECT_FALSE(frame->m_bExiting);
}

TEST_F(FrameTest, ExitPausesShowsTheWaitPanelAndStopsWaitingOnceNothingRuns)
{
    MakeFrame();
    frame->show();
    CDownloadItem* running = AddRow(true);
    QString panelText;
    // Runs at each wait of the exit. It captures the frameless wait panel's text while it is up
    // and checks that the exit has already asked the download to pause.
    onSleep = [&] {
        QWidget* panel = TopLevel(QStringLiteral("TerminateDialog"));
        if (panel && panel->isVisible() && (panel->windowFlags() & Qt::FramelessWindowHint))
            panelText = panel->findChild<QLabel*>()->text();
        EXPECT_EQ(running->m_pDownloader->GetState(), Pausing);
        DownloadBuilder(*running->m_pDownloader).SetRunning(false); // the pause completes within the first pass
    };
    prompts.answers = {IDYES};
    // Counted before the exit, so the check afterwards shows that no download was set aside.
    const int setAside = CSetAsideDownloads::Count();
    ASSERT_TRUE(ExitAndDelete(true));
    EXPECT_EQ(prompts.boxes.size(), 1);
    // A single 2000 ms wait shows the loop stopped as soon as nothing ran any more.
    EXPECT_EQ(sleeps, QList<int>{2000});
    EXPECT_EQ(panelText, QStringLiteral("暂停正在进行的下载。请等待..."));
    EXPECT_EQ(CSetAsideDownloads::Count(), setAside) << "nothing ran any more";
    EXPECT_FALSE(tray.shown);
}

TEST_F(FrameTest, ADownloadThatHangsEndsTheWaitAfterFivePassesAndIsSetAside)
{
    MakeFrame();
    CDownloadItem* hanging = AddRow(true);
    AddRow(false);
    const int setAside = CSetAsideDownloads::Count();
    QSignalSpy declined(frame.data(), &CMainFrame::ExitDeclined);
    // RequestExit(false) asks no question. The hanging download never stops, so the exit waits its
    // full passes and then ends the event loop.
    const int code = RunEventLoop([this] { frame->RequestExit(false); });
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(frame);
    // Five waits of 2000 ms each is the limit before the exit gives up on a download that will not
    // stop.
    EXPECT_EQ(sleeps, QList<int>(5, 2000));
    // The download that never stopped is set aside instead of being freed, which raises the count
    // by one.
    EXPECT_EQ(CSetAsideDownloads::Count(), setAside + 1);
    EXPECT_EQ(hanging->m_pDownloader->GetState(), Pausing) << "still allocated, and paused";
    EXPECT_EQ(declined.count(), 0);
}

TEST_F(FrameTest, AnExitDuringAModalDialogRejectsItAndRunsAtTheNextTick)
{
    MakeFrame();
    frame->show();
    bool frameAliveAfterDialog = false;
    int dialogResult = -1;
    const int code = RunEventLoop([&] {
        QDialog dialog(frame);
        // Queued before exec, so it runs inside the dialog's loop, the way a signal from outside
        // would arrive.
        QTimer::singleShot(0, [&] {
            frame->RequestExit(false); // a signal arrives while the dialog runs
            EXPECT_TRUE(frame->IsExitPending());
        });
        // The pending exit rejects the dialog first instead of tearing the frame down beneath it.
        dialogResult = dialog.exec();
        // Just after the dialog returns, the frame is still alive and not yet exiting, because the
        // exit waits for the next tick.
        frameAliveAfterDialog = frame && !frame->m_bExiting;
    });
    RunDeferredDeletes();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dialogResult, QDialog::Rejected);
    EXPECT_TRUE(frameAliveAfterDialog);
    EXPECT_FALSE(frame);
}

TEST_F(FrameTest, AnExitAskedForInsideAPromptWaitsForItAndExitCannotBeReentered)
{
    MakeFrame();
    AddRow(true);
    prompts.answers = {IDNO};
    prompts.during = [this] {
        // Exit is not re-entered while the question from the first exit is still open.
        frame->Exit(false); // re-entered from the question's loop: ignored
        EXPECT_FALSE(frame->m_bExiting);
        // A plain request made inside the prompt loop is kept as pending instead of run on the
        // spot.
        frame->RequestExit(false); // a signal: waits for the loop
    };
    QSignalSpy declined(frame.data(), &CMainFrame::ExitDeclined);
    frame->RequestExit(true);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsExitPending());
    // No ExitDeclined, even though the question was answered No, because the pending exit is still
    // to run.
    EXPECT_EQ(declined.count(), 0) << "another exit is on its way";

    onSleep = [this] { DownloadBuilder(*frame->List()->GetItem(0)->m_pDownloader).SetRunning(false); };
    // The next update tick runs the pending exit. Its first wait stops the running download, so
    // the frame closes.
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    RunDeferredDeletes();
    EXPECT_FALSE(frame);
    EXPECT_EQ(prompts.boxes.size(), 1) << "the pending exit asks nothing";
}

TEST_F(FrameTest, NoticesReachOnlyAFrameThatStillExists)
{
    MakeFrame();
    const uint64_t id = AddRow(false)->m_nId;
    // A notice is posted while the frame exists. A second notice for the same row is posted after
    // the frame is gone, and the event loop delivers both. The test passes if that completes.
    CDownloadNotifySink::Post(id, Completed);
    ASSERT_TRUE(ExitAndDelete(false)); // the row goes with the window
    CDownloadNotifySink::Post(id, Completed);
    QCoreApplication::processEvents();
    SUCCEED();
}
