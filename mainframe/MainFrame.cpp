/*
 * Runs the main window's life from Create() to DestroyFrame(). Create() builds the bars, the view
 * over the list, and the queue and list-file helpers, then restores columns, bar state and
 * settings and starts the refresh timer. Each 300 ms refresh tick takes one tally of the list and
 * uses it for the properties dialogs, the speed meter, the tray icon, command enabling and the
 * status panes. Exit requests go through RequestExit, which defers them while a modal loop is open
 * so the next tick can run them. Exit pauses running downloads and waits, then DestroyFrame saves
 * all state and ends the event loop.
 */
#include "mainframe/MainFrame.h"

#include "app/VandrelCore.h"
#include "app/gui/AppIcons.h"
#include "app/gui/ModalLoops.h"
#include "app/gui/Prompts.h"
#include "app/gui/TrayIcon.h"
#include "app/gui/UiServices.h"
#include "dialogs/ChecksumDialog.h"
#include "engine/HttpDownloader.h"
#include "mainframe/BarStateCheck.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadNotifyRelay.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/SetAsideDownloads.h"
#include "mainframe/SpeedMeterWnd.h"
#include "mainframe/StatusBarEx.h"
#include "mainframe/TerminateDialog.h"
#include "mainframe/ToolBarCtrlEx.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadQueue.h"
#include "mainframe/core/ListFiles.h"
#include "mainframe/core/WindowPlacement.h"
#include "platform/MessageFormat.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace {

// Besides the repaint work, each refresh tick runs a deferred exit, so a pending exit starts
// within about this long of the last modal loop closing.
constexpr int kRefreshMs = 300;
constexpr int kSchedulerMs = 50000;
// At most 5 × 2000 ms = 10 s are spent in Exit waiting for running downloads to stop; the loop
// ends early once none is running.
constexpr int kExitWaitPasses = 5;
constexpr int kExitWaitPassMs = 2000;
constexpr int kMinimumSide = 200;
// Passed to saveState, restoreState and CBarStateCheck, so a state stored under another version is
// not restored.
constexpr int kBarStateVersion = 1;

// Win32 ShowWindow and WINDOWPLACEMENT values, as stored in the profile's ShowCmd and Flags
// entries.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int WPF_RESTORETOMAXIMIZED = 2;

const QString kPlacementSection = QStringLiteral("Settings\\WindowPlacement");
const QString kBarStateSection = QStringLiteral("Settings\\DockState");

} // namespace

// Both timers are wired to OnTimer here but start later: the update timer in Create and the
// scheduler timer in ApplySettings.
CMainFrame::CMainFrame()
    : m_dropTarget(this), m_commands(new CCommandTable(this)), m_list(std::make_unique<CDownloadList>())
{
    setObjectName(QStringLiteral("Orlmark_Vandrel_WndClass"));
    m_dlgChecksum = new CChecksumDialog(this);
    connect(&m_timerUpdate, &QTimer::timeout, this, [this] { OnTimer(ID_TIMER_UPDATE); });
    connect(&m_timerScheduler, &QTimer::timeout, this, [this] { OnTimer(ID_TIMER_SCHEDULER); });
}

// Members are destroyed before the QWidget base deletes its children. Without this delete, the
// view would be destroyed after m_list and would still hold a reference to it.
CMainFrame::~CMainFrame()
{
    delete std::exchange(m_wndView, nullptr); // before the list it shows
}

// The order matters. The view needs m_commands and the list, RestoreColumns needs the view,
// LoadBarState needs the bars from CreateBars, and ApplySettings needs the tool bar for the
// concurrency button.
void CMainFrame::Create()
{
    setWindowTitle(AppTitle());
    setWindowIcon(AppIcon(IDR_MAINFRAME));
    setMinimumSize(kMinimumSide, kMinimumSide);
    LoadWindowPlacement();
    RegisterCommands();
    CreateMenus();
    m_commands->InstallAccelerators(this);

    CreateBars();
    m_wndView = new CDownloadsView(*m_list, *m_commands, this);
    m_queue = std::make_unique<CDownloadQueue>(*m_list);
    m_listFiles = std::make_unique<CListFiles>(*m_list);
    setCentralWidget(m_wndView);
    connect(m_wndView->selectionModel(), &QItemSelectionModel::selectionChanged, m_commands,
            &CCommandTable::RequestUpdate);
    // Rows removed together leave the selection without a signal.
    connect(m_wndView->model(), &QAbstractItemModel::modelReset, m_commands, &CCommandTable::RequestUpdate);
    connect(m_wndView, &QAbstractItemView::doubleClicked, this,
            [this] { m_commands->Dispatch(ID_DOWNLOAD_PROPERTIES); });
    // One profile object serves both the column and the bar-state reads.
    const CProfile profile;
    RestoreColumns(profile);
    SetMessageText(TextId::IdleMessage);
    ConnectBarsToView();
    Ui().tray->Show(IDR_MAINFRAME, AppTitle());
    ConnectTrayIcon();
    LoadBarState(profile);
    ApplySettings();
    m_timerUpdate.start(kRefreshMs);
    setAcceptDrops(true);

    // Registered only after everything above exists. DestroyFrame unregisters it before OnDestroy
    // tears anything down.
    CDownloadNotifyRelay::Instance().RegisterFrame(this);
    m_commands->UpdateAll();
}

// The default rectangle, taken from the primary screen's work area, is applied first. It stays
// when the stored bytes are missing or do not parse. Otherwise ShowCmd decides a maximised start,
// and the stored rectangle is placed against every screen's full and available geometry.
void CMainFrame::LoadWindowPlacement()
{
    const QRect defaultRect = DefaultWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    setGeometry(defaultRect);
    m_nStartShowCmd = SW_SHOWNORMAL;
    const CProfile profile;
    QByteArray bytes;
    if (!profile.GetProfileBinary(kPlacementSection, QStringLiteral("MainWindowRect"), &bytes))
        return;
    const std::optional<WinRect> stored = WinRectFromBytes(bytes);
    if (!stored)
        return;
    if (profile.GetProfileInt(kPlacementSection, QStringLiteral("ShowCmd"), SW_SHOWNORMAL) == SW_SHOWMAXIMIZED)
        m_nStartShowCmd = SW_SHOWMAXIMIZED;
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    setGeometry(ComputePlacement(*stored, screens, defaultRect));
}

// Stores normalGeometry so a maximised window keeps its restored size. A failed write stops the
// rest. Example: maximised and then minimised gives Flags 2 and ShowCmd 1; maximised only gives
// Flags 0 and ShowCmd 3.
void CMainFrame::SaveWindowPlacement(CProfile& profile) const
{
    const Qt::WindowStates state = windowState();
    const bool maximized = state.testFlag(Qt::WindowMaximized);
    const bool minimized = state.testFlag(Qt::WindowMinimized);
    if (!profile.WriteProfileBinary(kPlacementSection, QStringLiteral("MainWindowRect"),
                                    WinRectToBytes(WinRect::FromQRect(normalGeometry()))))
        return;
    if (!profile.WriteProfileInt(kPlacementSection, QStringLiteral("Flags"),
                                 maximized && minimized ? WPF_RESTORETOMAXIMIZED : 0))
        return;
    profile.WriteProfileInt(kPlacementSection, QStringLiteral("ShowCmd"),
                            maximized && !minimized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

// A maximised start skips the fit. Otherwise the fit runs now, and m_bFrameFitPending records that
// frameGeometry still equals geometry, meaning no frame is known yet, so event() fits again once
// one appears.
void CMainFrame::ShowAtStart(bool autorun)
{
    // Without a tray nothing could bring a hidden window back: the start is a plain one.
    if (autorun && Ui().tray->IsTrayAvailable())
        return;
    if (m_nStartShowCmd == SW_SHOWMAXIMIZED) {
        showMaximized();
        return;
    }
    show();
    FitFrameIntoWorkArea();
    m_bFrameFitPending = frameGeometry() == geometry();
}

bool CMainFrame::event(QEvent* event)
{
    // An X window manager frames the window only after it is shown; the frame's size
    // is known by the first move, resize or activation that follows.
    const QEvent::Type type = event->type();
    // The type first: children added while the members are being made send events too.
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) && m_bFrameFitPending
        && !m_bDestroying && isVisible() && frameGeometry() != geometry()) {
        // Cleared before fitting, so the move and resize that the fit itself causes do not trigger
        // another fit.
        m_bFrameFitPending = false;
        FitFrameIntoWorkArea();
    }
    return QMainWindow::event(event);
}

void CMainFrame::FitFrameIntoWorkArea()
{
    // With the frame as Qt knows it: none yet under X until the window manager has framed the window.
    const QRect client = geometry();
    const QRect frame = frameGeometry();
    // Each margin is the frame's thickness on one side. Example: client (10,40)-(809,639) and
    // frame (5,10)-(814,644) give left 5, top 30, right 5, bottom 5.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect fitted = FitIntoArea(client, screen()->availableGeometry(), margins);
    // The geometry is set only when the fit changed it, which avoids a needless move event.
    if (fitted != client)
        setGeometry(fitted);
}

void CMainFrame::RegisterCommands()
{
    // The update rule checks for null because commands are registered before CreateBars makes the
    // status bar.
    m_commands->Add(
        ID_VIEW_STATUS_BAR, [this] { m_wndStatusBar->setVisible(m_wndStatusBar->isHidden()); },
        [this](CmdUI& ui) { ui.check = m_wndStatusBar && !m_wndStatusBar->isHidden(); });
    RegisterQueueCommands();
    RegisterToolCommands();
    RegisterAddingCommands();
    RegisterDownloadCommands();
    RegisterMonitorCommands();
}

void CMainFrame::RestoreColumns(const CProfile& profile)
{
    QByteArray columns;
    // Columns are restored only when the profile has a stored value; otherwise the view keeps its
    // own layout.
    if (profile.GetProfileBinary(SettingsSection(), QStringLiteral("Columns"), &columns))
        m_wndView->RestoreColumns(columns);
}

void CMainFrame::LoadBarState(const CProfile& profile)
{
    QByteArray state;
    // The stored state is restored only when the check accepts it for this version and the current
    // number of direct-child tool bars.
    const CBarStateCheck check(kBarStateVersion, int(findChildren<QToolBar*>(Qt::FindDirectChildrenOnly).size()));
    if (profile.GetProfileBinary(kBarStateSection, QStringLiteral("State"), &state) && check.IsSound(state))
        restoreState(state, kBarStateVersion);
    // The status bar is shown when the profile has no entry.
    m_wndStatusBar->setVisible(profile.GetProfileInt(kBarStateSection, QStringLiteral("StatusBar"), 1) != 0);
    // The setting has the last word over the stored bar state.
    m_wndSpeedMeterBar->setVisible(SettingLoad(AppCore().m_settings.ShowSpeedMeter) != 0);
}

void CMainFrame::SaveBarState(CProfile& profile) const
{
    // saveState() leaves the status bar out. isHidden(): a window never shown is
    // not visible, but its bars are not hidden.
    profile.WriteProfileBinary(kBarStateSection, QStringLiteral("State"), saveState(kBarStateVersion));
    profile.WriteProfileInt(kBarStateSection, QStringLiteral("StatusBar"), m_wndStatusBar->isHidden() ? 0 : 1);
}

void CMainFrame::UpdateConcurrencyButton()
{
    // The button image index is kConcurrencyImageBase plus the current limit; for example, a limit
    // of 3 uses kConcurrencyImageBase + 3.
    m_wndToolBar->SetButtonImage(m_wndToolBar->CommandToIndex(ID_CONCURRENCY_DROPDOWN),
                                 kConcurrencyImageBase + CDownloadQueue::Limit());
}

void CMainFrame::ApplySettings()
{
    const CAppSettings& settings = AppCore().m_settings;
    UpdateConcurrencyButton();
    UpdateClipboardListener();
    if (SettingLoad(settings.SchedulerOn)) {
        // QTimer::start on a running timer restarts its interval, so re-applying the settings
        // delays the next scheduler tick by a full 50 s.
        m_timerScheduler.start(kSchedulerMs);
    } else {
        m_timerScheduler.stop();
        // Switched on again later, the scheduler must start afresh, not only stop.
        m_bSchedulerRunning = false;
    }
}

int CMainFrame::CountWaiting() const
{
    return m_list->TallyRows().waiting;
}

void CMainFrame::OnTimer(int id)
{
    // Ticks that arrive before Create has made the view do nothing.
    if (!m_wndView)
        return;
    if (id == ID_TIMER_SCHEDULER) {
        SchedulerTick();
        return;
    }
    if (id != ID_TIMER_UPDATE)
        return;
    // A deferred exit runs only when no modal loop is open. If it destroyed the frame, the rest of
    // the tick is skipped. If the exit was declined, the tick goes on as usual.
    if (m_pendingExit && !CModalLoops::IsOpen()) {
        RunPendingExit();
        if (m_bDestroying)
            return;
    }
    // One pass over the woken rows serves the whole tick, the view's repaint too.
    m_wndView->AdvanceMarquee();
    // Unlike CountWaiting, which calls TallyRows, the tick takes its one tally with TakeTally.
    const RowTally tally = m_list->TakeTally();
    RefreshItemDialogs(tally.withDialog);
    m_wndSpeedMeter->AddSample(tally.speed);
    UpdateTrayIcon(tally.waiting);
    m_commands->UpdateAll();
    ShowStatusPanes(tally);
}

// The tooltip shows the waiting count when there is one. A frame value of -1 means the plain icon
// is up. Animation starts at frame 0 (max lifts -1 to 0) and cycles modulo kTrayFrameCount. When
// it stops, the plain icon is set once and -1 keeps it from being set again every tick.
void CMainFrame::UpdateTrayIcon(int waiting)
{
    ITrayIcon& tray = *Ui().tray;
    tray.SetToolTip(waiting > 0 ? FormatString(LoadResString(TextId::TrayTipWaiting), uint32_t(waiting)) : AppTitle());
    if (SettingLoad(AppCore().m_settings.AnimateTrayIcon) && waiting > 0) {
        m_nTrayIconFrame = std::max(m_nTrayIconFrame, 0);
        tray.SetIcon(IDI_TRAY_FIRST_FRAME + m_nTrayIconFrame);
        m_nTrayIconFrame = (m_nTrayIconFrame + 1) % kTrayFrameCount;
    } else if (m_nTrayIconFrame >= 0) {
        tray.SetIcon(IDR_MAINFRAME);
        m_nTrayIconFrame = -1;
    }
}

void CMainFrame::RequestExit(bool ask, ExitWhen when)
{
    if (m_bDestroying)
        return;
    if (!CModalLoops::IsOpen()) {
        // With NothingRunsOrWaits and rows still waiting, the request is dropped without any
        // message.
        if (when == ExitWhen::Always || CountWaiting() == 0)
            Exit(ask);
        return;
    }
    if (m_pendingExit) {
        // The stronger request wins: no question, and no condition.
        ask = ask && m_pendingExit->ask;
        if (m_pendingExit->when == ExitWhen::Always)
            when = ExitWhen::Always;
    }
    m_pendingExit = PendingExit{ask, when};
    // Rejecting the modal dialogs lets their loops end, so the next refresh tick finds none open
    // and runs the stored exit.
    CModalLoops::RejectAll();
}

void CMainFrame::RunPendingExit()
{
    // The request is cleared before Exit runs, so a declined question finds no pending exit and
    // emits ExitDeclined. The waiting condition is checked again here, as things stand now.
    const PendingExit pending = *std::exchange(m_pendingExit, std::nullopt);
    if (pending.when == ExitWhen::Always || CountWaiting() == 0)
        Exit(pending.ask);
}

void CMainFrame::Exit(bool ask)
{
    // Set before the question: its loop must not start a second exit.
    if (m_bInExit || m_bDestroying)
        return;
    m_bInExit = true;
    const bool running = m_queue->CountRunning() > 0;
    if (ask && SettingLoad(AppCore().m_settings.ConfirmExit) && running
        && AppMessageBox(this, TextId::ConfirmExit, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // Cleared on a decline, so a later exit can ask again.
        m_bInExit = false;
        if (!m_pendingExit) // declined, and no other exit is on its way
            emit ExitDeclined();
        return;
    }
    m_bExiting = true;
    if (running) {
        m_timerScheduler.stop(); // nothing may start while the downloads stop
        m_queue->PauseAllRunning();
        m_dlgTerminate = new CTerminateDialog(this);
        m_dlgTerminate->ShowCentred();
        // The panel and the window behind it are repainted meanwhile; notices return at once while exiting.
        for (int pass = 0; pass < kExitWaitPasses && m_queue->CountRunning() > 0; ++pass)
            Ui().exitWaitMs(kExitWaitPassMs);
    }
    DestroyFrame();
}

void CMainFrame::DestroyFrame()
{
    // Set first: closeEvent, event(), RequestExit and Exit all check it, so nothing started during
    // the saves below can begin a second teardown.
    m_bDestroying = true;
    CDownloadNotifyRelay::Instance().UnregisterFrame();
    OnDestroy();
    hide();
    deleteLater();
    Ui().endEventLoop(0);
}

// Timers and the clipboard listener are stopped before the saves, so no tick or clipboard notice
// runs on a half-destroyed frame.
void CMainFrame::OnDestroy()
{
    m_timerUpdate.stop();
    m_timerScheduler.stop();
    disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::OnClipboardUpdate);
    // Saving before any load would write the in-memory list over the stored one.
    if (m_bListLoaded)
        SaveDownloadList();
    CProfile profile;
    profile.WriteProfileBinary(SettingsSection(), QStringLiteral("ToolBar"), m_wndToolBar->SaveLayout());
    profile.WriteProfileBinary(SettingsSection(), QStringLiteral("Columns"), m_wndView->SaveColumns());
    SaveBarState(profile);
    SaveWindowPlacement(profile);
    profile.sync();
    Ui().tray->Hide();
    // Items still running after the wait are taken out of the list and handed to
    // CSetAsideDownloads, so they do not go down with the list.
    for (CDownloadItem* item : m_list->TakeRunningItems())
        CSetAsideDownloads::Add(item);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The event is always ignored, because the window is destroyed only through DestroyFrame. A
    // close that arrives during destruction does nothing more.
    event->ignore();
    if (!m_bDestroying)
        OnClose();
}

void CMainFrame::OnClose()
{
    // Without a tray a hidden window could only be found again by starting the
    // program anew, so closing exits; the option is kept for a desktop that has one.
    if (SettingLoad(AppCore().m_settings.MinimizeToTray) && Ui().tray->IsTrayAvailable())
        HideApplication();
    else
        RequestExit(true);
}

void CMainFrame::HideApplication()
{
    // Only visible top-level windows parented to the frame are hidden and remembered, so
    // ShowHiddenOwnedWindows shows exactly those again.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->parentWidget() == this && window->isVisible()) {
            window->hide();
            m_hiddenWithFrame.append(window);
        }
    }
    hide();
}

void CMainFrame::ShowFromHandOff()
{
    show();
    // Back to the state before minimising, maximised included (showNormal() would drop that).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    ShowHiddenOwnedWindows();
}

void CMainFrame::ShowHiddenOwnedWindows()
{
    // The list is emptied before the windows are shown. A QPointer that reads null belongs to a
    // window deleted while hidden, and it is skipped.
    for (QWidget* window : std::exchange(m_hiddenWithFrame, {})) {
        if (window)
            window->show();
    }
}

void CMainFrame::SetMessageText(const QString& text)
{
    m_wndStatusBar->SetMessageText(text);
}

void CMainFrame::SetMessageText(TextId stringId)
{
    SetMessageText(LoadResString(stringId));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // The three drag events are forwarded unchanged to m_dropTarget.
    m_dropTarget.DragEnter(event);
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget.DragOver(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    m_dropTarget.Drop(event);
}
