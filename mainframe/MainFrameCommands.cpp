/*
 * Registers the selection, ordering, scheduling and view commands with the command table and
 * carries out their handlers. Most commands get an update rule that sets their enabled or check
 * state from the current selection or a setting, so every menu and button built from the table
 * follows the same rule. Delete, reset and remove-completed save the download list only when
 * something changed, and delete also reruns the queue. Range commands use their offset from the
 * first id as the setting value or as an index into a table.
 */
#include "mainframe/MainFrame.h"

#include "app/SettingsTypes.h"
#include "app/VandrelCore.h"
#include "app/gui/ClipboardText.h"
#include "app/gui/Prompts.h"
#include "app/gui/UiServices.h"
#include "engine/OwnFiles.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/SpeedMeterWnd.h"
#include "mainframe/ToolBarCtrlEx.h"
#include "mainframe/core/QueueTerms.h"
#include "platform/ParseUrl.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QToolBar>
#include <QUrl>

namespace {

// By command, from ID_ALLDONE_SHUTDOWN.
constexpr int32_t kAllDoneActions[] = {FinishShutDown, FinishSleep, FinishHibernate, FinishExit};

// An item counts as completed only when it has a downloader that reports Completed; an item
// without a downloader never counts.
bool IsCompletedItem(const CDownloadItem& item)
{
    return item.m_pDownloader && item.m_pDownloader->GetState() == Completed;
}

// An item can be reset only when it is neither queued nor running.
bool IsResettable(const CDownloadItem& item)
{
    return !item.IsQueued() && !IsRunningItem(item);
}

// The check mark on the command of a range whose offset from the first one is
// the setting's value.
CCommandTable::RangeRule CheckedAtSetting(const int32_t& field, int first)
{
    // The field is captured by reference and read at each update, so it must outlive the rule. For
    // example, with DownloadSpeed at 2, command ID_SPEED_UNLIMITED + 2 gets the check.
    return [&field, first](int id, CmdUI& ui) { ui.check = SettingLoad(field) == id - first ? 1 : 0; };
}

void OpenFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); // a failure is not reported
}

} // namespace

// Covers the commands that act on the selection and also calls the properties and view
// registrations, so one call registers all three groups.
void CMainFrame::RegisterDownloadCommands()
{
    CCommandTable& commands = *m_commands;
    // Both delete commands share this rule: the selection must not be empty and must hold no
    // running item.
    const auto deletable = [this](CmdUI& ui) { ui.enabled = SelectedCount() > 0 && !AnySelected(IsRunningItem); };
    commands.Add(ID_DOWNLOAD_DELETE, [this] { OnDelete(false); }, deletable);
    commands.Add(ID_DOWNLOAD_DELETE_WITH_FILES, [this] { OnDelete(true); }, deletable);
    commands.Add(ID_DOWNLOAD_RESET, [this] { OnReset(); }, [this](CmdUI& ui) {
        // Enabled only when every selected item can be reset.
        ui.enabled = SelectedCount() > 0
                     && !AnySelected([](const CDownloadItem& item) { return !IsResettable(item); });
    });
    commands.AddRange(ID_SCHEDULE_ADD, ID_SCHEDULE_TOGGLE, [this](int id) { OnSchedule(id); },
                      [this](int, CmdUI& ui) {
                          // Any selected item that is not completed enables all three schedule
                          // commands.
                          ui.enabled = AnySelected([](const CDownloadItem& item) { return !IsCompletedItem(item); });
                      });

    const auto oneSelected = [this](CmdUI& ui) { ui.enabled = SelectedCount() == 1; };
    commands.Add(ID_DOWNLOAD_COPY_URL, [this] { SetClipboardText(FirstSelectedItem()->m_pDownloader->GetUrl()); },
                 oneSelected);
    commands.Add(ID_DOWNLOAD_OPEN_IN_BROWSER, [this] { OnOpenInBrowser(); }, oneSelected);
    commands.Add(ID_DOWNLOAD_OPEN_LOCATION, [this] { OnOpenLocation(); }, oneSelected);
    commands.Add(ID_DOWNLOAD_OPEN_FILE, [this] { OnOpenFile(); }, [this](CmdUI& ui) {
        ui.enabled = SelectedCount() == 1 && IsCompletedItem(*FirstSelectedItem());
    });

    // The move value is CListCtrlEx::MoveUp plus the command's offset from ID_MOVE_UP, so the four
    // ids must be in the same order as the move values.
    commands.AddRange(ID_MOVE_UP, ID_MOVE_TO_BOTTOM,
                      [this](int id) { m_wndView->MoveSelectedItems(CListCtrlEx::MoveUp + (id - ID_MOVE_UP), 0); },
                      [this](int, CmdUI& ui) {
                          const int selected = SelectedCount();
                          const int rows = m_list->GetItemCount();
                          // Moving does nothing useful with one row or with every row selected;
                          // for example, 5 rows with 5 selected disables it.
                          ui.enabled = rows > 1 && selected > 0 && selected < rows;
                      });
    commands.Add(ID_REMOVE_COMPLETED, [this] { OnRemoveCompleted(); },
                 [this](CmdUI& ui) { ui.enabled = m_list->TallyRows().completed > 0; });
    commands.Add(ID_SELECT_ALL, [this] { m_wndView->selectAll(); });
    RegisterPropertiesCommands();
    RegisterViewCommands();
}

void CMainFrame::RegisterViewCommands()
{
    CCommandTable& commands = *m_commands;
    CAppSettings& settings = AppCore().m_settings;
    commands.AddRange(ID_SPEED_UNLIMITED, ID_SPEED_LOW, [this](int id) { OnSpeed(id); },
                      CheckedAtSetting(settings.DownloadSpeed, ID_SPEED_UNLIMITED));
    // Flips the stored flag, saves it, then shows or hides the bar to match. The check mark
    // follows the bar's own visibility rather than the setting.
    commands.Add(ID_VIEW_SPEED_METER, [this, &settings] {
        const bool show = SettingLoad(settings.ShowSpeedMeter) == 0;
        SettingStore(settings.ShowSpeedMeter, show ? 1 : 0);
        AppCore().SaveSettings();
        m_wndSpeedMeterBar->setVisible(show);
    }, [this](CmdUI& ui) { ui.check = m_wndSpeedMeterBar && !m_wndSpeedMeterBar->isHidden() ? 1 : 0; });
    commands.AddRange(ID_SPEED_METER_DARK, ID_SPEED_METER_LIGHT, [this, &settings](int id) {
        // The offset from ID_SPEED_METER_DARK is the theme value; it is stored and saved before
        // the meter gets it.
        SettingStore(settings.SpeedMeterTheme, id - ID_SPEED_METER_DARK);
        AppCore().SaveSettings();
        m_wndSpeedMeter->SetTheme(id - ID_SPEED_METER_DARK);
    }, CheckedAtSetting(settings.SpeedMeterTheme, ID_SPEED_METER_DARK));
    commands.AddRange(ID_SPEED_METER_BAR, ID_SPEED_METER_ANALOG, [this, &settings](int id) {
        // The offset from ID_SPEED_METER_BAR is the style value, stored, saved, then given to the
        // meter.
        SettingStore(settings.SpeedMeterStyle, id - ID_SPEED_METER_BAR);
        AppCore().SaveSettings();
        m_wndSpeedMeter->SetStyle(id - ID_SPEED_METER_BAR);
    }, CheckedAtSetting(settings.SpeedMeterStyle, ID_SPEED_METER_BAR));
    // The command's offset indexes kAllDoneActions, whose order must match the ids from
    // ID_ALLDONE_SHUTDOWN to ID_ALLDONE_EXIT.
    commands.AddRange(ID_ALLDONE_SHUTDOWN, ID_ALLDONE_EXIT, [&settings](int id) {
        // A second choice of the checked item turns the action off.
        const int32_t action = kAllDoneActions[id - ID_ALLDONE_SHUTDOWN];
        SettingStore(settings.AllDoneAction, SettingLoad(settings.AllDoneAction) == action ? FinishNothing : action);
    }, [&settings](int id, CmdUI& ui) {
        ui.check = SettingLoad(settings.AllDoneAction) == kAllDoneActions[id - ID_ALLDONE_SHUTDOWN] ? 1 : 0;
    });
}

// Returns the item at the start of the first run that GetSelectedRuns gives, or null when there is
// no view or no selection.
CDownloadItem* CMainFrame::FirstSelectedItem() const
{
    if (!m_wndView)
        return nullptr;
    const std::vector<std::pair<int, int>> runs = m_wndView->GetSelectedRuns();
    return runs.empty() ? nullptr : m_list->GetItem(runs.front().first);
}

// Asks first. After a yes, running rows are dropped, and the rest are removed, with their files if
// deleteFiles is set. The list is saved and the queue processed only when some row was removed.
void CMainFrame::OnDelete(bool deleteFiles)
{
    const TextId question = deleteFiles ? TextId::ConfirmDeleteWithFiles : TextId::ConfirmDelete;
    if (AppMessageBox(this, question, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The rows as they are now: the box's loop may have changed the selection or started rows.
    std::vector<int> rows = m_wndView->GetSelectedRows();
    std::erase_if(rows, [this](int row) { return IsRunningItem(*m_list->GetItem(row)); });
    // Painting is suspended around the removal so the view redraws once after it rather than
    // during it.
    m_wndView->setUpdatesEnabled(false);
    m_list->RemoveItems(rows, deleteFiles);
    m_wndView->setUpdatesEnabled(true);
    if (!rows.empty()) {
        SaveDownloadList();
        ProcessQueue();
    }
}

void CMainFrame::OnReset()
{
    if (AppMessageBox(this, TextId::ConfirmReset, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    bool reset = false;
    // Each item is checked again after the box, because the rule that enabled the command may no
    // longer hold. An item's dialog is destroyed before its downloader is reset.
    for (CDownloadItem* item : SelectedItems()) {
        if (!IsResettable(*item))
            continue;
        item->DestroyDialog();
        item->m_pDownloader->Reset();
        reset = true;
    }
    if (reset)
        SaveDownloadList();
}

// Remove clears the flag on every selected item. Add sets the flag and toggle flips it, both only
// on items that are not completed. Only the view is repainted; the list is not saved here.
void CMainFrame::OnSchedule(int command)
{
    for (CDownloadItem* item : SelectedItems()) {
        if (command == ID_SCHEDULE_REMOVE)
            item->SetScheduled(false);
        else if (!IsCompletedItem(*item))
            item->SetScheduled(command == ID_SCHEDULE_ADD || !item->IsScheduled());
    }
    // repaint() draws at once, so the schedule marks change without waiting for the event loop.
    m_wndView->viewport()->repaint();
}

void CMainFrame::OnOpenInBrowser()
{
    const QString url = FirstSelectedItem()->m_pDownloader->GetUrl();
    uint32_t service = 0;
    QString server;
    QString object;
    uint16_t port = 0;
    // Only web addresses: a file: URL from an imported list could start a
    // program or a desktop launcher.
    if (ParseUrl(url, service, server, object, port)
        && (service == AFX_INET_SERVICE_HTTP || service == AFX_INET_SERVICE_HTTPS))
        QDesktopServices::openUrl(QUrl(url));
}

void CMainFrame::OnOpenLocation()
{
    // Reveals the file in its folder when the file exists and the UI offers showItemInFolder.
    // Otherwise it opens the download folder, and that folder is also passed to the service as its
    // fallback.
    const CHttpDownloader& download = *FirstSelectedItem()->m_pDownloader;
    const QString path = download.GetLocalFileName();
    const QString folder = download.GetDownloadLocation();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !Ui().showItemInFolder) {
        OpenFolder(folder);
        return;
    }
    Ui().showItemInFolder(path, [folder] { OpenFolder(folder); });
}

void CMainFrame::OnOpenFile()
{
    const CDownloadItem& item = *FirstSelectedItem();
    if (!IsCompletedItem(item))
        return;
    const CHttpDownloader& download = *item.m_pDownloader;
    // Only the download's own file, as for deleting: a crafted list could name
    // a program or a launcher.
    const QString file = OwnFilePath(download.GetLocalFileName(), download.GetDownloadLocation(),
                                     download.GetFileTitle());
    // When OwnFilePath gives an empty path, nothing is opened.
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Collects the matching rows in ascending order and removes them in one call; the list is saved
// only when something was removed.
void CMainFrame::OnRemoveCompleted()
{
    std::vector<int> rows;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const CDownloadItem& item = *m_list->GetItem(row);
        // A run that has just settled Completed may not have cleared its flag yet.
        if (IsCompletedItem(item) && !IsRunningItem(item))
            rows.push_back(row);
    }
    m_wndView->setUpdatesEnabled(false);
    m_list->RemoveItems(rows, false);
    m_wndView->setUpdatesEnabled(true);
    if (!rows.empty())
        SaveDownloadList();
}

void CMainFrame::OnSpeed(int command)
{
    // The offset from ID_SPEED_UNLIMITED is the speed level: the third command stores 2 and sets
    // image kSpeedImageBase + 2 on the drop-down button.
    const int32_t speed = command - ID_SPEED_UNLIMITED;
    SettingStore(AppCore().m_settings.DownloadSpeed, speed);
    AppCore().SaveSettings();
    m_wndToolBar->SetButtonImage(m_wndToolBar->CommandToIndex(ID_SPEED_DROPDOWN), kSpeedImageBase + speed);
}
