/*
 * Runs the program around its main window. InitInstance takes the single-instance lock or hands
 * off to the running instance, loads settings and histories, then builds the frame, registers the
 * commands and listens for other instances. ExitInstance saves before releasing the lock, and
 * EndProcess may then end the process at once while download workers still run. The data-usage and
 * options dialogs share RaiseOpenDialog and read settings under the data-usage lock.
 */
#include "app/program/VandrelApp.h"

#include "app/AppDataFile.h"
#include "app/ChangedSettings.h"
#include "app/DownloadsFolder.h"
#include "app/TextFormat.h"
#include "app/VandrelCore.h"
#include "app/gui/AppFile.h"
#include "app/gui/AppIcons.h"
#include "app/gui/Prompts.h"
#include "app/gui/ShellIntegration.h"
#include "app/gui/SingleInstance.h"
#include "app/gui/UiServices.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/OptionsDialog.h"
#include "engine/LiveWorkers.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/MainFrame.h"
#include "mainframe/SetAsideDownloads.h"
#include "platform/MessageFormat.h"
#include "platform/StringTable.h"
#include "platform/SystemError.h"
#include "platform/inet/Inet.h"

#include <QApplication>
#include <QLocale>

#include <cstdlib>
#include <mutex>
#include <tuple>

namespace {

// Applied to each of the three connection limits at start-up.
constexpr inet::DWORD kMaxConnections = 64;
constexpr int kResetButton = 1;
// Given to LockRunningStubs at exit as its per-download and overall waits.
constexpr std::chrono::milliseconds kStubLockWaitPerDownload(2000);
constexpr std::chrono::milliseconds kStubLockWaitInAll(5000);
// A running instance listens once its window exists.
constexpr int kHandOffWaitMs = 10000;
// Returned when HandOffOrExplain fails: no answer from the other instance, or the lock itself
// failed.
constexpr int kExitNoInstanceLock = 1;

CVandrelApp* g_app = nullptr;

QDate DateOf(const SYSTEMTIME& time)
{
    return QDate(time.wYear, time.wMonth, time.wDay);
}

std::tuple<int, int, int, int> TimeOfDayOf(const SYSTEMTIME& time)
{
    return {time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
}

void SetDate(SYSTEMTIME& time, const QDate& date)
{
    time.wYear = uint16_t(date.year());
    time.wMonth = uint16_t(date.month());
    time.wDay = uint16_t(date.day());
    // QDate numbers Monday 1 to Sunday 7; the remainder turns Sunday's 7 into 0 and leaves Monday
    // to Saturday as 1 to 6.
    time.wDayOfWeek = uint16_t(date.dayOfWeek() % 7); // Sunday is 0
}

} // namespace

CVandrelApp* theApp()
{
    return g_app;
}

CVandrelApp::CVandrelApp()
{
    g_app = this;
}

CVandrelApp::~CVandrelApp()
{
    // m_pMainWnd is a QPointer, so it is null once the frame was deleted and this delete does
    // nothing.
    delete m_pMainWnd; // only when the event loop never ran to the frame's own deletion
    g_app = nullptr;
}

CMainFrame* CVandrelApp::GetMainFrame() const
{
    return m_pMainWnd;
}

bool CVandrelApp::InitInstance(AppCommandMode mode)
{
    m_instance = std::make_unique<CSingleInstance>();
    const ExclusiveFileLock::Result lock = m_instance->TryLock();
    // Any result but Locked makes this a second instance: ExitInstance then saves nothing and
    // returns m_exitCode.
    if (lock != ExclusiveFileLock::Result::Locked) {
        m_bSecondInstance = true;
        if (!HandOffOrExplain(lock))
            m_exitCode = kExitNoInstanceLock;
        return false;
    }
    for (inet::DWORD option : {inet::INTERNET_OPTION_MAX_CONNS_PER_SERVER, inet::INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER,
                               inet::INTERNET_OPTION_MAX_CONNS_PER_PROXY})
        inet::InternetSetOptionW(nullptr, option, &kMaxConnections, sizeof(kMaxConnections));

    CAppSettings& settings = AppCore().m_settings;
    settings.Load();
    CreateMissingDownloadsFolder(settings.DefaultDownloadLocation);
    if (settings.SchedulerAutoTurnOn) {
        SettingStore(settings.SchedulerOn, 1);
        MoveScheduleToToday(settings, Ui().nowLocal());
    }
    ResizeHistories();
    LoadHistories();
    // No shutdown privilege to enable: logind authorises each power call itself.

    auto* frame = new CMainFrame;
    frame->Create();
    m_pMainWnd = frame;
    // m_pMainWnd must be set first: RegisterCommands reaches the frame's command table through it.
    RegisterCommands();
    connect(m_instance.get(), &CSingleInstance::ShowRequested, frame, &CMainFrame::ShowFromHandOff);
    connect(m_instance.get(), &CSingleInstance::ExitRequested, this, &CVandrelApp::OnAppExit);
    connect(frame, &CMainFrame::ExitDeclined, m_instance.get(), &CSingleInstance::CloseExitConnections);
    // Listening starts only after the three connections, so a hand-off arriving at once already
    // reaches the frame.
    m_instance->Listen();
    frame->ShowAtStart(mode == AppModeAutorun);
    frame->LoadDownloadList();
    return true;
}

bool CVandrelApp::HandOffOrExplain(ExclusiveFileLock::Result lock)
{
    // Another instance holds the lock: it is asked to show itself, with up to ten seconds for its
    // answer.
    if (lock == ExclusiveFileLock::Result::HeldElsewhere) {
        if (CSingleInstance::HandOffShow(kHandOffWaitMs))
            return true;
        AppMessageBox(nullptr, QStringLiteral("%1 已在运行，但没有响应。请结束它后再试。").arg(AppTitle()),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    // Any other result means the lock itself failed; the lock file's path and the system's error
    // text are shown.
    const QString text = QStringLiteral("无法锁定 %1，%2 无法启动。\n\n%3")
                             .arg(CSingleInstance::LockPath(), AppTitle(), GetSystemErrorText(m_instance->LockError()));
    AppMessageBox(nullptr, text, MB_OK | MB_ICONERROR);
    return false;
}

int CVandrelApp::ExitInstance()
{
    // This instance never took the lock, so nothing is saved and nothing is released.
    if (m_bSecondInstance)
        return m_exitCode;
    AppCore().SaveSettings();
    SaveHistories();
    // Only now: a new instance must find the settings saved.
    m_instance->Release();
    return 0;
}

void CVandrelApp::EndProcess(int code)
{
    // With no live worker this returns and main's own return destroys everything as usual.
    if (CLiveWorkers::Count() == 0)
        return;
    CSetAsideDownloads::LockRunningStubs(kStubLockWaitPerDownload, kStubLockWaitInAll);
    // _Exit runs no destructors or atexit handlers, so nothing is torn down under a worker still
    // using it.
    std::_Exit(code);
}

void CVandrelApp::MoveScheduleToToday(CAppSettings& settings, const SYSTEMTIME& today)
{
    const QDate date = DateOf(today);
    // Tuples compare hour, then minute, second, millisecond. Start 22:00 and stop 06:00 give true,
    // so the span runs from 22:00 today to 06:00 tomorrow; equal times also give true and a full
    // day.
    const bool overnight = TimeOfDayOf(settings.SchedulerStopTime) <= TimeOfDayOf(settings.SchedulerStartTime);
    SetDate(settings.SchedulerStartTime, date);
    SetDate(settings.SchedulerStopTime, overnight ? date.addDays(1) : date);
}

void CVandrelApp::ResizeHistories()
{
    CVandrelCore& core = AppCore();
    core.m_urlsHistory.SetCapacity(SettingLoad(core.m_settings.URLsHistorySize));
    core.m_downloadLocationsHistory.SetCapacity(SettingLoad(core.m_settings.DownloadLocationsHistorySize));
}

void CVandrelApp::LoadHistories()
{
    QString path;
    if (GetAppDataFilePath(AppDataUrlsHistory, path))
        AppCore().m_urlsHistory.Load(path);
    if (GetAppDataFilePath(AppDataDownloadLocations, path))
        AppCore().m_downloadLocationsHistory.Load(path);
}

void CVandrelApp::SaveHistories() const
{
    QString path;
    if (GetAppDataFilePath(AppDataUrlsHistory, path))
        AppCore().m_urlsHistory.Save(path);
    if (GetAppDataFilePath(AppDataDownloadLocations, path))
        AppCore().m_downloadLocationsHistory.Save(path);
}

void CVandrelApp::RegisterCommands()
{
    CCommandTable& commands = m_pMainWnd->Commands();
    commands.Add(ID_APP_EXIT, [this] { OnAppExit(); });
    commands.Add(ID_VERSION_HISTORY, [this] { OnVersionHistory(); });
    commands.Add(ID_TERMS_OF_USE, [this] { OnTermsOfUse(); });
    commands.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    commands.Add(ID_DATA_USAGE, [this] { ShowDataUsageDialog(); });
    commands.Add(ID_OPTIONS, [this] { ShowOptionsDialog(OptionsPageGeneral); });
    commands.Add(ID_SCHEDULER, [this] { ShowOptionsDialog(OptionsPageScheduler); });
    commands.UpdateAll();
}

bool CVandrelApp::RaiseOpenDialog()
{
    // Either flag means a dialog already runs in its own modal loop; the active modal widget is
    // raised instead of opening another.
    if (!m_openDialog && !m_bDataUsageOpen)
        return false;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    return true;
}

void CVandrelApp::ShowDataUsageDialog()
{
    if (RaiseOpenDialog())
        return;
    CVandrelCore& core = AppCore();
    uint64_t usage = 0;
    {
        // Read under the lock because workers add to DataUsage through AddDataUsage at any time.
        std::lock_guard lock(core.m_csDataUsage);
        usage = core.m_settings.DataUsage;
    }
    const QString since = QLocale().toString(DateOf(core.m_settings.DataUsageReset), QLocale::LongFormat);
    TaskDialogSpec spec;
    spec.owner = m_pMainWnd;
    spec.title = AppTitle();
    spec.icon = PromptIcon::Resource;
    spec.iconResource = IDI_DATA_USAGE;
    spec.mainInstruction = LoadResString(TextId::DataUsage);
    spec.content = FormatString(LoadResString(TextId::DataUsageText), FormatByteSize(usage, false), since);
    spec.commonButtons = TDCBF_CLOSE_BUTTON;
    spec.customButtons = {{kResetButton, LoadResString(TextId::DataUsageReset)}};
    spec.defaultButton = IDCLOSE;
    spec.allowCancellation = true;
    // Set only while the box runs, so a repeated command meanwhile just raises it.
    m_bDataUsageOpen = true;
    const TaskDialogResult result = Prompts().TaskDialog(spec);
    m_bDataUsageOpen = false;
    // Only the custom reset button resets; Close, Esc or an outside rejection leave the counter.
    if (result.button != kResetButton)
        return;
    core.m_settings.DataUsageReset = Ui().nowLocal();
    {
        std::lock_guard lock(core.m_csDataUsage);
        core.m_settings.DataUsage = 0;
    }
    core.SaveSettings();
}

void CVandrelApp::ShowOptionsDialog(int startPage)
{
    if (RaiseOpenDialog())
        return;
    CVandrelCore& core = AppCore();
    COptionsDialog dialog(startPage, m_pMainWnd);
    {
        std::lock_guard lock(core.m_csDataUsage);
        // The whole object is copied under the lock so DataUsage is not read mid-update.
        dialog.m_settings = core.m_settings;
    }
    // The desktop's autostart folder decides whether the program starts at login;
    // the stored value may be stale or the factory one.
    dialog.m_settings.LaunchAtStartup = IsAutoStartOn() ? 1 : 0;
    // Taken after the autostart value was replaced, so a change is judged against the desktop's
    // actual state.
    const CAppSettingsBase before = dialog.m_settings;
    m_openDialog = &dialog;
    const int result = dialog.exec();
    m_openDialog = nullptr;
    if (result != QDialog::Accepted)
        return;
    StoreChangedSettings(core.m_settings, before, dialog.m_settings);
    core.SaveSettings();
    if (dialog.m_settings.LaunchAtStartup != before.LaunchAtStartup)
        SetAutoStart(dialog.m_settings.LaunchAtStartup != 0);
    // History sizes may have changed in the dialog, so capacities are applied again.
    ResizeHistories();
    if (m_pMainWnd)
        m_pMainWnd->ApplySettings();
}

void CVandrelApp::OnAppExit()
{
    // true here, unlike OnSessionEnd's false, which exits without a question.
    if (m_pMainWnd)
        m_pMainWnd->RequestExit(true);
}

void CVandrelApp::OnVersionHistory()
{
    OpenAppFile(QStringLiteral("VersionHistory.txt"), m_pMainWnd);
}

void CVandrelApp::OnTermsOfUse()
{
    OpenAppFile(QStringLiteral("TermsOfUse.txt"), m_pMainWnd);
}

void CVandrelApp::OnAppAbout()
{
    CAboutDialog dialog(m_pMainWnd);
    dialog.exec();
}

void CVandrelApp::OnSessionEnd()
{
    // Without a frame there is nothing to close, so the event loop ends directly with code 0.
    if (m_pMainWnd)
        m_pMainWnd->RequestExit(false);
    else
        Ui().endEventLoop(0);
}
