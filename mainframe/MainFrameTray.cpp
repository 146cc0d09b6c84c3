/*
 * Runs the tray icon. Its context menu is built from command ids, so the command table supplies
 * each entry's action. A double click restores the main window, and balloons report events.
 * Balloon texts are cut to the shell's field sizes before they reach the notifier.
 * NotifyDownloadDone picks at most one balloon per finished download, based on its state and the
 * notify settings.
 */
#include "mainframe/MainFrame.h"

#include "app/TextFormat.h"
#include "app/VandrelCore.h"
#include "app/gui/Notifier.h"
#include "app/gui/TrayIcon.h"
#include "app/gui/UiServices.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/StringTable.h"

#include <QMenu>

namespace {

// The shell's balloon fields hold 64 and 256 units with their terminators.
constexpr qsizetype kBalloonTitleUnits = 63;
constexpr qsizetype kBalloonTextUnits = 255;
constexpr uint32_t kDoneBalloonMs = 10000;

// Zero marks a separator in the menu table, so no menu entry may use command id 0.
constexpr int kSeparator = 0;

} // namespace

void CMainFrame::ConnectTrayIcon()
{
    m_commands->Add(ID_TRAY_OPEN, [this] { OnTrayOpen(); });
    CreateTrayMenu();
    connect(Ui().tray, &ITrayIcon::Activated, this, &CMainFrame::OnTrayNotify);
}

void CMainFrame::CreateTrayMenu()
{
    struct Item
    {
        int id;
        QString text;
    };
    const Item items[] = {
        {ID_TRAY_OPEN, QStringLiteral("打开(&O)")},
        {ID_DOWNLOAD_ADD, QStringLiteral("添加下载(&A)...")},
        {kSeparator, {}},
        {ID_START_ALL, LoadResString(TextId::StartAll)},
        {ID_PAUSE_ALL, LoadResString(TextId::PauseAll)},
        {kSeparator, {}},
        {ID_URL_MONITOR, LoadResString(TextId::UrlMonitor)},
        {ID_OPTIONS, QStringLiteral("选项(&T)...")},
        {kSeparator, {}},
        {ID_APP_EXIT, QStringLiteral("退出(&X)")},
    };
    m_menuTray = new QMenu(this);
    for (const Item& item : items) {
        if (item.id == kSeparator)
            m_menuTray->addSeparator();
        else
            m_menuTray->addAction(m_commands->CreateAction(item.id, item.text, m_menuTray));
    }
    m_menuTray->setDefaultAction(CCommandTable::FindAction(m_menuTray, ID_TRAY_OPEN));
    m_commands->WatchMenu(m_menuTray);
}

void CMainFrame::OnTrayNotify(TrayEvent event, QPoint anchor)
{
    switch (event) {
    case TrayEvent::ContextMenu: m_menuTray->popup(anchor); break;
    case TrayEvent::DoubleClick: OnTrayOpen(); break;
    case TrayEvent::Select: break; // a single click does nothing
    }
}

void CMainFrame::OnTrayOpen()
{
    showNormal();
    raise();
    activateWindow();
    ShowHiddenOwnedWindows();
}

bool CMainFrame::ShowBalloon(const QString& title, const QString& text, uint32_t infoFlags, uint32_t timeoutMs)
{
    // The limits leave room for the terminators: 63 UTF-16 units for the title and 255 for the
    // text.
    return Ui().notifier->ShowBalloon(CutUtf16(title, kBalloonTitleUnits), CutUtf16(text, kBalloonTextUnits),
                                      infoFlags, timeoutMs);
}

void CMainFrame::NotifyDownloadDone(const CDownloadItem* item)
{
    if (!item || !item->m_pDownloader)
        return;
    const CHttpDownloader& download = *item->m_pDownloader;
    const CAppSettings& settings = AppCore().m_settings;
    const int32_t state = download.GetState();
    if (IsFailedState(state)) {
        if (SettingLoad(settings.NotifyFail)) {
            const QString name = download.GetFileTitle();
            // A failed download with no file title is named by its URL.
            ShowBalloon(LoadResString(TextId::DownloadFailed), name.isEmpty() ? download.GetUrl() : name, NIIF_ERROR,
                        kDoneBalloonMs);
        }
        return;
    }
    // Only failed and completed states notify; any other state shows nothing.
    if (state != Completed)
        return;
    // When nothing else waits, the all-completed balloon replaces the single one. With
    // NotifyAllComplete off, or with other downloads still waiting, NotifyComplete decides.
    if (SettingLoad(settings.NotifyAllComplete) && CountWaiting() == 0)
        ShowBalloon(LoadResString(TextId::AllCompletedTitle), LoadResString(TextId::AllCompletedText), NIIF_INFO,
                    kDoneBalloonMs);
    else if (SettingLoad(settings.NotifyComplete))
        ShowBalloon(LoadResString(TextId::DownloadCompleted), download.GetFileTitle(), NIIF_INFO, kDoneBalloonMs);
}
