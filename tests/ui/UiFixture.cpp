/*
 * Gives each UI test an isolated environment: a fresh config home, an emptied data folder and
 * fixed settings, with every UiServices hook pointed at fixture members that tests set directly
 * (tray, notifier, power, clock, foreground flag, modifier keys, sleeps, loop exit). The
 * destructor flushes pending deletes before clearing the hooks. Helpers run a guarded event loop,
 * poll for a condition, add list rows and find top-level widgets by object name.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "app/gui/UiServices.h"
#include "engine/HttpDownloader.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/Profile.h"
#include "support/DownloadBuilder.h"
#include "support/ProfileFixture.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

UiFixture::UiFixture()
{
    UseFreshConfigHome();
    // Emptied so histories and other data left by earlier tests are not loaded.
    QDir(DataFolder()).removeRecursively();
    // Without this, hiding or closing the last window would end the application during a test.
    QApplication::setQuitOnLastWindowClosed(false);
    // The fixed local time 2024-03-05 09:05, returned by nowLocal until a test changes now.
    now = SystemTimeFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5)));
    UiServices& services = Ui();
    services.tray = &tray;
    services.notifier = &notifier;
    services.power = &power;
    // Every requested sleep is recorded in sleeps and then runs onSleep, so a test can change
    // state at the point where the program would wait instead of really waiting.
    services.sleepMs = [this](int ms) {
        sleeps << ms;
        if (onSleep)
            onSleep();
    };
    // Exit waits go through the same hook, so onSleep also runs while the program waits to exit.
    services.exitWaitMs = services.sleepMs;
    services.nowLocal = [this] { return now; };
    services.ownProcessIsForeground = [this] { return foregroundIsOurs; };
    services.currentModifiers = [this] { return modifiers; };
    // Ends the loop started by RunEventLoop with the program's exit code; with no loop running the
    // call does nothing.
    services.endEventLoop = [this](int code) {
        if (m_loop)
            m_loop->exit(code);
    };
    CVandrelCore& core = AppCore();
    // After loading the profile, the scheduler and the all-done action are set to 0 and both
    // histories get capacity 0, whatever the loaded profile holds.
    core.m_settings.Load();
    SettingStore(core.m_settings.SchedulerOn, 0);
    SettingStore(core.m_settings.AllDoneAction, 0);
    core.m_urlsHistory.SetCapacity(0);
    core.m_downloadLocationsHistory.SetCapacity(0);
}

UiFixture::~UiFixture()
{
    // Pending deletes run while the hooks still exist; the hooks are cleared afterwards because
    // they capture this and would dangle once the fixture is gone.
    RunDeferredDeletes();
    Ui() = UiServices();
}

QString UiFixture::IniPath()
{
    return CProfile::DefaultFilePath();
}

QString UiFixture::DataFolder()
{
    return TestEnvironment::dataHome() + QStringLiteral("/Vandrel");
}

namespace {

constexpr int kLoopGuardMs = 20000;
constexpr int kWaitMs = 5000;

} // namespace

int UiFixture::RunEventLoop(const std::function<void()>& start)
{
    QEventLoop loop;
    m_loop = &loop;
    // start is posted with a zero timer so it runs inside exec(). The guard ends the loop with -1
    // after 20 s, so a test whose code never ends the loop fails instead of hanging.
    QTimer::singleShot(0, start);
    QTimer::singleShot(kLoopGuardMs, &loop, [&loop] { loop.exit(-1); });
    const int code = loop.exec();
    // Cleared so a later endEventLoop call finds no loop and does nothing.
    m_loop = nullptr;
    return code;
}

bool UiFixture::WaitFor(const std::function<bool()>& condition)
{
    // Polls every 10 ms while processing events, for up to 5 s. The condition is checked before
    // each wait, so a condition that is already true returns at once; on timeout the result is
    // false.
    QDeadlineTimer deadline(kWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

CDownloadItem* UiFixture::AddRow(CMainFrame& frame, bool running, bool queued)
{
    auto* item = new CDownloadItem;
    // The downloader targets port 9 on the local host and the test root folder; DownloadBuilder
    // then sets its running state directly, so the row looks running or idle without any transfer.
    item->m_pDownloader = new CHttpDownloader(u"http://127.0.0.1:9/file.bin", TestEnvironment::root(), item);
    DownloadBuilder(*item->m_pDownloader).SetRunning(running ? 1 : 0);
    item->SetQueued(queued);
    frame.List()->AddItem(item);
    return item;
}

QWidget* UiFixture::TopLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

void UiFixture::RunDeferredDeletes()
{
    // Runs every pending deleteLater now, instead of waiting for control to return to an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
