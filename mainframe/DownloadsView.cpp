/*
 * Drives the downloads list control. Each row stores a download item pointer as its data, and each
 * cell's text, icon, colour, progress bar and sort key is computed from that item's live
 * downloader whenever it is asked for. The constructor builds the columns, commands and three
 * context menus, inserts the rows the list already holds, and then registers as the list's
 * observer, so later appends, removals and changes reach the control. The destructor unhooks both
 * the observer and the selection callback. The grid line, sort prompt and developer mode settings
 * are read at the moment each one matters.
 */
#include "mainframe/DownloadsView.h"

#include "app/PrintfText.h"
#include "app/TextFormat.h"
#include "app/VandrelCore.h"
#include "app/gui/AppBitmaps.h"
#include "app/gui/ColorRef.h"
#include "app/gui/Prompts.h"
#include "engine/DownloadStub.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsDelegate.h"
#include "mainframe/core/DownloadFigures.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/StateColors.h"
#include "platform/StringTable.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// One column's defaults: the string id of its title, the control's alignment flag and the starting
// width.
struct ColumnInfo
{
    TextId titleId;
    int format;
    int width;
};

// Alignment flags for the column table: sizes, counts and times are right-aligned, and words are
// left-aligned.
constexpr int kLeft = CListCtrlEx::LVCFMT_LEFT;
constexpr int kRight = CListCtrlEx::LVCFMT_RIGHT;

// By column id.
constexpr ColumnInfo kColumns[CDownloadsView::kColumnCount] = {
    {TextId::FileName, kLeft, 200}, {TextId::Url, kLeft, 300}, {TextId::Status, kLeft, 110},
    {TextId::Completed, kRight, 100}, {TextId::Size, kRight, 80}, {TextId::Downloaded, kRight, 80},
    {TextId::TransferRate, kRight, 80}, {TextId::TransferSize, kRight, 80}, {TextId::ResumeSupport, kLeft, 60},
    {TextId::ElapsedTime, kRight, 80}, {TextId::RemainingTime, kRight, 80}, {TextId::SectionCount, kRight, 60},
    {TextId::ConnectionType, kLeft, 68}, {TextId::Description, kLeft, 150}, {TextId::Location, kLeft, 150},
    {TextId::Added, kLeft, 100}, {TextId::Error, kLeft, 300},
};

// Opacity on a 0 to 255 scale, divided by 255 in paintEvent: 50 gives about 0.2.
constexpr int kLogoAlpha = 50;
constexpr int kLogoBottomGap = 30; // the logo's bottom edge above the list's
// By AccessType.
constexpr TextId kAccessTypeTextIds[] = {TextId::System, TextId::Direct, TextId::Proxy};

// The state image list: image index -> bitmap.
constexpr int kStateBitmaps[] = {325, 328, 431, 326, 327, 324, 323, 413};
// Indexes into kStateBitmaps, in the same order: kImageFailed (5) picks the sixth entry.
// StateImage returns only these eight values.
constexpr int kImageNew = 0;
constexpr int kImageRunning = 1;
constexpr int kImageRunningWithErrors = 2;
constexpr int kImageIdle = 3;
constexpr int kImageQueued = 4;
constexpr int kImageFailed = 5;
constexpr int kImageCompleted = 6;
constexpr int kImageScheduled = 7;

// Dividing elapsed ticks by this gives milliseconds, so elapsed times that differ by less than one
// millisecond sort as equal.
constexpr uint64_t kTicksPerMillisecond = kFileTimeTicksPerSecond / 1000;
constexpr double kPercent = 100.0;

// Row data is the item pointer that OnRowsAppended stored; each caller tests the result for null
// before using it.
const CDownloadItem* ItemFrom(quintptr data)
{
    return reinterpret_cast<const CDownloadItem*>(data);
}

// A size counts only when it has been received and is non-zero, which also keeps every Percent
// call below from dividing by zero.
bool HasFileSize(const CHttpDownloader& download)
{
    return download.GetGotFileSize() && download.GetFileSize() != 0;
}

// Computed in double, then narrowed to float: 250 of 1000 gives 25.0. The callers make sure whole
// is non-zero.
float Percent(uint64_t part, uint64_t whole)
{
    return float(double(part) / double(whole) * kPercent);
}

// Both flags exactly 1, as the list has always shown it.
bool ShowsResumable(const CHttpDownloader& download)
{
    return download.GetAcceptRanges() == 1 && download.GetGotFileSize() == 1;
}

// The fields in order of significance, each kept within its own bits, so that
// a damaged time still orders consistently.
uint64_t TimeKey(const SYSTEMTIME& time)
{
    const std::pair<uint16_t, int> fields[] = {
        {time.wYear, 16}, {time.wMonth, 4},  {time.wDay, 5},           {time.wHour, 5},
        {time.wMinute, 6}, {time.wSecond, 6}, {time.wMilliseconds, 10},
    };
    uint64_t key = 0;
    for (const auto& [value, bits] : fields)
        key = (key << bits) | std::min<uint64_t>(value, (uint64_t(1) << bits) - 1);
    return key;
}

// Picks the icon by precedence: completion first, then the item's queued and scheduled flags, then
// the download's state. A queued download that has failed therefore shows as queued. Any state not
// handled earlier is treated as active and is split by whether the error counter is non-zero.
int StateImage(const CDownloadItem& item, const CHttpDownloader& download, int32_t state)
{
    if (state == Completed)
        return kImageCompleted;
    if (item.IsQueued())
        return kImageQueued;
    if (item.IsScheduled())
        return kImageScheduled;
    if (state == NeedToPrepare || state == Prepared)
        return kImageNew;
    if (IsFailedState(state))
        return kImageFailed;
    if (state == FileAllocated || state == Transferred || state == Paused)
        return kImageIdle;
    const bool errors = download.GetError().m_nErrorCounter != 0;
    return errors ? kImageRunningWithErrors : kImageRunning;
}

// The completed column's bar and its percentage.
CDownloadsView::BarMode Bar(const CHttpDownloader& download, int32_t state, float* percent)
{
    // Writes *percent only when it returns BarPercent; otherwise the caller's value stays as it
    // was.
    switch (state) {
    case NeedToPrepare:
    case Prepared:
        return CDownloadsView::BarNone;
    case Preparing:
        return CDownloadsView::BarMarquee;
    // Allocation is measured against the file plus DownloadStub::kSize, and only for downloads
    // that ShowsResumable accepts and whose size is non-zero.
    case FileAllocating:
        if (!ShowsResumable(download) || download.GetFileSize() == 0)
            return CDownloadsView::BarNone;
        *percent = Percent(download.GetAllocated(), download.GetFileSize() + DownloadStub::kSize);
        return CDownloadsView::BarPercent;
    case Transferring:
        // Until the size is known, a transfer shows the moving block instead of a percentage.
        if (!HasFileSize(download))
            return CDownloadsView::BarMarquee;
        *percent = Percent(DownloadedBytes(download, state), download.GetFileSize());
        return CDownloadsView::BarPercent;
    default:
        // Remaining states show no bar below Prepared or without a size. Otherwise they show bytes
        // done against the file size: 750 of 1000 gives 75%.
        if (state < Prepared || !HasFileSize(download))
            return CDownloadsView::BarNone;
        *percent = Percent(DownloadedBytes(download, state), download.GetFileSize());
        return CDownloadsView::BarPercent;
    }
}

// One entry of a menu table handed to BuildMenu.
struct MenuItem
{
    int command; // 0: a separator
    QString text;
};

// The two overloads let a menu table mix resource strings and literal text.
QString Text(TextId stringId)
{
    return LoadResString(stringId);
}

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Creates the menu as a child of parent, so Qt deletes it along with the view. WatchMenu receives
// the menu only after every action and separator has been added.
QMenu* BuildMenu(const char* name, const std::vector<MenuItem>& items, CCommandTable& commands, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    for (const MenuItem& item : items) {
        if (item.command == 0)
            menu->addSeparator();
        else
            menu->addAction(commands.CreateAction(item.command, item.text, menu));
    }
    commands.WatchMenu(menu);
    return menu;
}

} // namespace

// The columns are set up with updates off, so the header is not repainted once per column.
CDownloadsView::CDownloadsView(CDownloadList& list, CCommandTable& commands, QWidget* parent)
    : CListCtrlEx(kColumnCount, parent), m_list(list), m_delegate(new CDownloadsDelegate(*this))
{
    setItemDelegate(m_delegate);
    header()->setSectionsMovable(true);
    ApplyGridLines();
    setUpdatesEnabled(false);
    for (int id = 0; id < kColumnCount; ++id)
        ShowColumn(id);
    setUpdatesEnabled(true);
    RegisterCommands(commands);
    CreateMenus(commands);
    connect(this, &CListCtrlEx::ColumnClicked, this, &CDownloadsView::OnColumnClick);
    // OnRowsAppended takes an inclusive range, hence the count minus one. An empty list skips the
    // call.
    if (m_list.GetItemCount() > 0)
        OnRowsAppended(0, m_list.GetItemCount() - 1);
    m_list.SetObserver(this);
    // The list gets the selected rows through this callback instead of holding the view; the
    // destructor clears it.
    m_list.SetSelection([this] { return GetSelectedRows(); });
}

CDownloadsView::~CDownloadsView()
{
    // Both hooks are cleared because the list outlives the view and must not call into it once it
    // is gone.
    m_list.SetObserver(nullptr);
    m_list.SetSelection({});
}

void CDownloadsView::OnRowsAppended(int first, int last)
{
    // Each row's data is the list's item pointer; GetCellData and GetSortKey read it back through
    // ItemFrom.
    for (int row = first; row <= last; ++row)
        InsertItem(row, reinterpret_cast<quintptr>(m_list.GetItem(row)));
}

void CDownloadsView::OnRowsRemoved(const std::vector<int>& rows)
{
    DeleteItems(rows);
}

void CDownloadsView::OnRowsChanged(const std::vector<int>& rows)
{
    RowsChanged(rows);
}

// A reorder made in the control is passed on, so the list keeps the same order as the rows on
// show.
void CDownloadsView::OnItemsReordered(const std::vector<int>& order)
{
    m_list.Reorder(order);
}

void CDownloadsView::RegisterCommands(CCommandTable& commands)
{
    // One handler pair serves every column command; each handler receives the command id and
    // subtracts ID_VIEW_COLUMN_FIRST to find the column.
    commands.AddRange(
        ID_VIEW_COLUMN_FIRST, ID_VIEW_COLUMN_LAST, [this](int id) { OnToggleColumn(id); },
        [this](int id, CmdUI& ui) { OnUpdateToggleColumn(id, ui); });
    commands.Add(ID_VIEW_RESET_COLUMNS, [this] { OnResetColumns(); });
    commands.Add(ID_VIEW_AUTOSIZE_COLUMNS, [this] { OnAutoSizeColumns(); });
    // The grid entry's check mark follows the stored setting, which is read again at each update.
    commands.Add(
        ID_VIEW_GRID, [this] { OnToggleGrid(); },
        [](CmdUI& ui) { ui.check = SettingLoad(AppCore().m_settings.DownloadsViewGrid) ? 1 : 0; });
}

void CDownloadsView::CreateMenus(CCommandTable& commands)
{
    // One toggle per column, in column id order, so entry n carries command ID_VIEW_COLUMN_FIRST +
    // n.
    std::vector<MenuItem> columns;
    for (int id = 0; id < kColumnCount; ++id)
        columns.push_back({ID_VIEW_COLUMN_FIRST + id, Text(kColumns[id].titleId)});
    columns.insert(columns.end(), {
                                    {0, {}},
                                    {ID_VIEW_AUTOSIZE_COLUMNS, Text(TextId::AutosizeColumns)},
                                    {ID_VIEW_RESET_COLUMNS, Text("重置列")},
                                    {0, {}},
                                    {ID_VIEW_GRID, Text("网格线")},
                                });
    m_menuHeader = BuildMenu("menu348", columns, commands, this);
    // The custom policy makes the header emit a request with header-local coordinates, which are
    // mapped to the screen before the menu is shown.
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& point) { m_menuHeader->popup(header()->mapToGlobal(point)); });

    m_menuItem = BuildMenu("menu332",
                           {
                               {ID_DOWNLOAD_START, Text(TextId::Start)},
                               {ID_DOWNLOAD_PAUSE, Text(TextId::Pause)},
                               {ID_DOWNLOAD_GET_INFO, Text("获取信息")},
                               {0, {}},
                               {ID_DOWNLOAD_DELETE, Text(TextId::Delete)},
                               {ID_DOWNLOAD_DELETE_WITH_FILES, Text("删除下载和文件")},
                               {ID_DOWNLOAD_RESET, Text("重置")},
                               {0, {}},
                               {ID_SCHEDULE_ADD, Text("添加到计划任务")},
                               {ID_SCHEDULE_REMOVE, Text("从计划任务中移除")},
                               {0, {}},
                               {ID_DOWNLOAD_COPY_URL, Text(TextId::CopyUrl)},
                               {ID_DOWNLOAD_OPEN_IN_BROWSER, Text(TextId::OpenInBrowser)},
                               {ID_DOWNLOAD_OPEN_LOCATION, Text(TextId::OpenDownloadLocation)},
                               {ID_DOWNLOAD_OPEN_FILE, Text(TextId::OpenFile)},
                               {ID_DOWNLOAD_CHECKSUM, Text(TextId::Checksum)},
                               {0, {}},
                               {ID_MOVE_UP, Text(TextId::MoveUp)},
                               {ID_MOVE_DOWN, Text(TextId::MoveDown)},
                               {ID_MOVE_TO_TOP, Text(TextId::MoveToTop)},
                               {ID_MOVE_TO_BOTTOM, Text(TextId::MoveToBottom)},
                               {0, {}},
                               {ID_DOWNLOAD_PROPERTIES, Text(TextId::Properties)},
                           },
                           commands, this);
    // The Properties entry is the default action, which Qt shows in bold.
    m_menuItem->setDefaultAction(CCommandTable::FindAction(m_menuItem, ID_DOWNLOAD_PROPERTIES));
    // Shown only in developer mode.
    m_actionDebugSeparator = m_menuItem->addSeparator();
    m_actionDebug = commands.CreateAction(ID_DEBUG, Text("Debug"), m_menuItem);
    m_menuItem->addAction(m_actionDebug);

    // The menu for a click on blank space, which holds only list-wide commands.
    m_menuEmpty = BuildMenu("menu439",
                            {
                                {ID_DOWNLOAD_ADD, Text(TextId::Add)},
                                {0, {}},
                                {ID_START_ALL, Text(TextId::StartAll)},
                                {ID_PAUSE_ALL, Text(TextId::PauseAll)},
                                {0, {}},
                                {ID_REMOVE_COMPLETED, Text(TextId::RemoveCompleted)},
                            },
                            commands, this);
}

// An out-of-range id returns early and leaves the out parameters as the caller set them.
void CDownloadsView::GetColumnInfo(int columnId, QString& title, int& format, int& width) const
{
    if (columnId < 0 || columnId >= kColumnCount)
        return;
    const ColumnInfo& info = kColumns[columnId];
    title = LoadResString(info.titleId);
    format = info.format;
    width = info.width;
}

// File name and status always stay visible; OnUpdateToggleColumn disables their menu entries.
bool CDownloadsView::CanHideColumn(int columnId) const
{
    return columnId != ColumnFileName && columnId != ColumnStatus;
}

void CDownloadsView::OnToggleColumn(int command)
{
    // The column id comes from the command: ID_VIEW_COLUMN_FIRST + 3 toggles ColumnCompleted.
    const int id = command - ID_VIEW_COLUMN_FIRST;
    if (IsColumnVisible(id))
        HideColumn(id);
    else
        ShowColumn(id);
}

void CDownloadsView::OnUpdateToggleColumn(int command, CmdUI& ui) const
{
    const int id = command - ID_VIEW_COLUMN_FIRST;
    ui.check = IsColumnVisible(id) ? 1 : 0;
    ui.enabled = CanHideColumn(id);
}

// Hides every column and then shows each one again, with updates off so nothing is painted
// half-built, and repaints immediately afterwards.
void CDownloadsView::OnResetColumns()
{
    setUpdatesEnabled(false);
    HideAllColumns();
    for (int id = 0; id < kColumnCount; ++id)
        ShowColumn(id);
    setUpdatesEnabled(true);
    viewport()->repaint();
}

// Any non-zero stored value counts as on and turns into 0. The new value is saved before it is
// applied.
void CDownloadsView::OnToggleGrid()
{
    int32_t& grid = AppCore().m_settings.DownloadsViewGrid;
    SettingStore(grid, SettingLoad(grid) ? 0 : 1);
    AppCore().SaveSettings();
    ApplyGridLines();
}

// The delegate draws the lines; update() schedules a repaint so the change shows.
void CDownloadsView::ApplyGridLines()
{
    m_delegate->SetGridLines(SettingLoad(AppCore().m_settings.DownloadsViewGrid) != 0);
    viewport()->update();
}

// Display text needs only the item, because the status text comes from the item itself. Every
// other role needs a downloader, and a row without one returns an empty variant.
QVariant CDownloadsView::GetCellData(quintptr data, int columnId, int role) const
{
    const CDownloadItem* item = ItemFrom(data);
    if (!item)
        return {};
    if (role == Qt::DisplayRole)
        return CellText(*item, columnId);
    const CHttpDownloader* download = item->m_pDownloader;
    if (!download)
        return {};
    switch (role) {
    case StateImageRole:
        return StateImage(*item, *download, download->GetState());
    case Qt::DecorationRole:
        if (columnId != ColumnFileName)
            return {};
        // The decoration uses the same state image index as StateImageRole, which always falls
        // within the eight entries of kStateBitmaps.
        return QIcon(AppBitmap(kStateBitmaps[StateImage(*item, *download, download->GetState())]));
    case Qt::ForegroundRole:
        return CellForeground(*download, columnId);
    case BarModeRole:
    case BarPercentRole:
    case BarColorRole:
        // Only the completed column has a bar; all three bar roles come from the one Bar
        // computation in BarData.
        return columnId == ColumnCompleted ? BarData(*download, role) : QVariant();
    default:
        return {};
    }
}

// Status works without a downloader; every other column stays blank until the item has one.
QString CDownloadsView::CellText(const CDownloadItem& item, int columnId) const
{
    if (columnId == ColumnStatus) {
        QString text;
        item.GetStatusText(text);
        return text;
    }
    if (!item.m_pDownloader)
        return {};
    const CHttpDownloader& download = *item.m_pDownloader;
    const int32_t state = download.GetState();
    switch (columnId) {
    case ColumnFileName: {
        const QString title = download.GetFileTitle();
        // A download that has no title yet shows the NewDownload string.
        return title.isEmpty() ? LoadResString(TextId::NewDownload) : title;
    }
    case ColumnUrl:
        return download.GetUrl();
    case ColumnCompleted:
        // The percentage shows from FileAllocating onwards with a known size: 333 of 1000 bytes
        // prints "33.3%".
        if (state < FileAllocating || !HasFileSize(download))
            return {};
        return PrintfText("%.1f%%", double(Percent(DownloadedBytes(download, state), download.GetFileSize())));
    case ColumnSize:
        if (download.GetGotFileSize())
            return FormatByteSize(download.GetFileSize(), false);
        // An unknown size reads as unspecified only from Prepared onwards; before that the cell is
        // blank.
        return state >= Prepared ? LoadResString(TextId::Unspecified) : QString();
    case ColumnDownloaded:
        return state >= FileAllocating ? FormatByteSize(DownloadedBytes(download, state), true) : QString();
    case ColumnTransferRate:
        // Rate and transfer size show only while the download is transferring, so a paused row is
        // blank here.
        return state == Transferring ? FormatByteSize(download.GetTransferRate(), false) + QStringLiteral("/s")
                                     : QString();
    case ColumnTransferSize:
        return state == Transferring ? FormatByteSize(download.GetTransferSize(), false) : QString();
    case ColumnResume:
        if (state < Prepared)
            return {};
        return LoadResString(ShowsResumable(download) ? TextId::Yes : TextId::No);
    case ColumnElapsed:
        return state != NeedToPrepare ? FormatDuration(ElapsedTicks(download, state)) : QString();
    case ColumnRemaining: {
        uint64_t remaining = 0;
        // GetRemainingTime reports whether an estimate exists; without one the cell is blank.
        if (state != Transferring || !download.GetRemainingTime(&remaining))
            return {};
        return FormatDuration(remaining);
    }
    case ColumnSections:
        return state >= Prepared ? PrintfText("%i", download.GetSectionCount()) : QString();
    case ColumnConnection: {
        const int32_t access = download.GetAccessType();
        // Indexes kAccessTypeTextIds by access type; a value outside 0 to 2 shows nothing instead
        // of reading past the table.
        if (access < 0 || access >= int32_t(std::size(kAccessTypeTextIds)))
            return {};
        return LoadResString(kAccessTypeTextIds[access]);
    }
    case ColumnDescription:
        return download.GetDescription();
    case ColumnLocation:
        return download.GetDownloadLocation();
    case ColumnAdded: {
        const SYSTEMTIME& added = download.GetTimeAdded();
        // Prints month/day/year, then the hour and a two-digit minute: hour 9 and minute 5 give
        // "9:05".
        return PrintfText("%u/%u/%u %u:%.2u", unsigned(added.wMonth), unsigned(added.wDay), unsigned(added.wYear),
                          unsigned(added.wHour), unsigned(added.wMinute));
    }
    case ColumnError:
        // The error text shows only while the error counter is non-zero.
        if (download.GetError().m_nErrorCounter == 0)
            return {};
        return download.GetError().GetText();
    default:
        return {};
    }
}

// Greys the file name, and the size, of downloads not yet past Prepared, using the palette's
// disabled text colour. The size also stays grey until it is known. Status takes its state's
// colour, and the other columns keep the default.
QVariant CDownloadsView::CellForeground(const CHttpDownloader& download, int columnId) const
{
    const int32_t state = download.GetState();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    switch (columnId) {
    case ColumnFileName:
        return state <= Prepared ? QVariant(grey) : QVariant();
    case ColumnStatus:
        return ColorFromColorRef(GetStateTextColor(state));
    case ColumnSize:
        return state <= Prepared || !download.GetGotFileSize() ? QVariant(grey) : QVariant();
    default:
        return {};
    }
}

// The bar is recomputed for each of the three roles. The percent stays 0 when Bar does not set it.
QVariant CDownloadsView::BarData(const CHttpDownloader& download, int role) const
{
    const int32_t state = download.GetState();
    float percent = 0;
    const BarMode mode = Bar(download, state, &percent);
    if (role == BarModeRole)
        return mode;
    if (role == BarPercentRole)
        return percent;
    return ColorFromColorRef(GetStateProgressColor(state));
}

// Rows without a downloader sort lowest. Size sorts by the raw value even when its cell is blank,
// and the rate counts only while transferring.
CListCtrlEx::SortKey CDownloadsView::GetSortKey(quintptr data, int columnId) const
{
    const CDownloadItem* item = ItemFrom(data);
    const CHttpDownloader* download = item ? item->m_pDownloader : nullptr;
    if (!download)
        return SortKey::Lowest();
    const int32_t state = download->GetState();
    switch (columnId) {
    case ColumnFileName:
        return SortKey::Text(download->GetFileTitle());
    case ColumnUrl:
        return SortKey::Text(download->GetUrl());
    case ColumnStatus:
        return SortKey::Signed(state);
    case ColumnCompleted:
    // Both columns sort by bytes done, so Completed ranks by amount rather than percentage: 600 of
    // 10000 sorts above 500 of 500.
    case ColumnDownloaded:
        return SortKey::Unsigned(DownloadedBytes(*download, state));
    case ColumnSize:
        return SortKey::Unsigned(download->GetFileSize());
    case ColumnTransferRate:
        return SortKey::Unsigned(state == Transferring ? download->GetTransferRate() : 0);
    case ColumnTransferSize:
        return SortKey::Unsigned(download->GetTransferSize());
    case ColumnResume:
        return SortKey::Unsigned(ShowsResumable(*download) ? 1 : 0);
    case ColumnElapsed:
        return SortKey::Unsigned(ElapsedTicks(*download, state) / kTicksPerMillisecond);
    case ColumnRemaining: {
        // Unknown: after every known time.
        uint64_t remaining = 0;
        return download->GetRemainingTime(&remaining) ? SortKey::Unsigned(remaining) : SortKey::Highest();
    }
    case ColumnSections:
        return SortKey::Unsigned(uint64_t(download->GetSectionCount()));
    case ColumnConnection:
        return SortKey::Signed(download->GetAccessType());
    case ColumnDescription:
        return SortKey::Text(download->GetDescription());
    case ColumnLocation:
        return SortKey::Text(download->GetDownloadLocation());
    case ColumnAdded:
        return SortKey::Unsigned(TimeKey(download->GetTimeAdded()));
    case ColumnError:
        // Only failed states sort by their error text; every other row sorts as empty text.
        if (!IsFailedState(state))
            return SortKey::Text({});
        return SortKey::Text(download->GetError().GetText());
    default:
        return {};
    }
}

// Chooses the item menu for a mouse click on a cell, or for a keyboard request with a row to act
// on; otherwise it uses the empty-area menu. A keyboard menu scrolls its row into view, keeping
// the current column, and opens under the row. Without a row it opens at the view's top-left
// corner.
void CDownloadsView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint point = event->globalPos();
    QMenu* menu = m_menuEmpty;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int row = KeyboardMenuRow();
        if (row < 0) {
            point = mapToGlobal(QPoint(0, 0));
        } else {
            scrollTo(model()->index(row, currentIndex().isValid() ? currentIndex().column() : 0));
            point = BelowRow(row);
            menu = m_menuItem;
        }
    } else if (indexAt(viewport()->mapFromGlobal(point)).isValid()) {
        menu = m_menuItem;
    }
    // The debug entries are shown or hidden each time the menu opens, so a change to developer
    // mode takes effect without rebuilding the menu.
    if (menu == m_menuItem) {
        const bool developer = SettingLoad(AppCore().m_settings.DeveloperMode) != 0;
        m_actionDebugSeparator->setVisible(developer);
        m_actionDebug->setVisible(developer);
    }
    menu->popup(point);
    event->accept();
}

int CDownloadsView::KeyboardMenuRow() const
{
    // The row the keyboard is at, where the user looks; it must be one the menu acts on.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), current.parent()))
        return current.row();
    const std::vector<int> selected = GetSelectedRows();
    // Falls back to the last entry that GetSelectedRows returns.
    return selected.empty() ? -1 : selected.back();
}

QPoint CDownloadsView::BelowRow(int row) const
{
    // The part on show: a row scrolled sideways starts left of the list.
    const QRect bounds = RowRect(row).intersected(viewport()->rect());
    // One pixel below the row's bottom edge, so the menu opens beneath the row rather than over
    // it.
    return viewport()->mapToGlobal(QPoint(bounds.x(), bounds.y() + bounds.height() + 1));
}

// The answer is stored even when the verification box is unchecked, so SortDefaultAction holds the
// last Yes or No given. Only a checked box stops later prompts, after which the stored answer
// alone decides.
void CDownloadsView::OnColumnClick(int columnId)
{
    CAppSettings& settings = AppCore().m_settings;
    if (!SettingLoad(settings.DoNotAskSort)) {
        TaskDialogSpec spec;
        spec.owner = window();
        spec.title = AppTitle();
        spec.icon = PromptIcon::Question;
        spec.mainInstruction = LoadResString(TextId::AskSort);
        spec.verificationText = LoadResString(TextId::DoNotAskAgain);
        spec.commonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
        const TaskDialogResult result = Prompts().TaskDialog(spec);
        if (result.button != IDYES && result.button != IDNO)
            return; // closed without an answer: nothing stored, nothing sorted
        SettingStore(settings.DoNotAskSort, result.verificationChecked ? 1 : 0);
        SettingStore(settings.SortDefaultAction, result.button);
        AppCore().SaveSettings();
    }
    // Once the prompt is skipped or answered, only a stored Yes sorts; a stored No leaves the
    // order as it is.
    if (SettingLoad(settings.SortDefaultAction) == IDYES)
        SortByColumn(columnId);
}

// Paints the list first. Only when there are no rows does it draw the logo, centred horizontally
// and kLogoBottomGap above the bottom of the viewport.
void CDownloadsView::paintEvent(QPaintEvent* event)
{
    CListCtrlEx::paintEvent(event);
    if (GetItemCount() > 0)
        return;
    const QPixmap logo = AppBitmap(IDB_LOGO);
    QPainter painter(viewport());
    painter.setOpacity(kLogoAlpha / 255.0);
    // In the viewport's own coordinates, so the logo stays inside the list.
    painter.drawPixmap((viewport()->width() - logo.width()) / 2, viewport()->height() - logo.height() - kLogoBottomGap,
                       logo);
}
