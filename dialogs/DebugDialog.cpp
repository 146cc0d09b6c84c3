/*
 * Builds a debug window that lists one download's internal state as property rows. The dialog
 * keeps only the item's id and the download list. Each FillList, at construction and on Refresh,
 * looks the item up again and rebuilds every row from scratch, so an item no longer in the list
 * leaves the list empty. Row starts a new row in column 0, and the Add calls chained on it fill
 * the following columns; m_nIndent sets the nesting of the error and section rows. Closing the
 * window deletes it, and it widens itself to fit its columns, up to the screen's width.
 */
#include "dialogs/DebugDialog.h"

#include "app/TextFormat.h"
#include "app/gui/UIFont.h"
#include "dialogs/DebugListCtrl.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Zero-wait results of a wait on the terminate event.
constexpr uint32_t WAIT_OBJECT_0 = 0x00000000;
// The terminate event row shows WAIT_OBJECT_0 when the event is set and WAIT_TIMEOUT when it is
// not, with kWaitResults beside it as the key.
constexpr uint32_t WAIT_TIMEOUT = 0x00000102;
const char kWaitResults[] = "ABANDONED: 0x00000080L; OBJECT_0: 0x00000000; TIMEOUT: 0x00000102; FAILED: 0xFFFFFFFF";

// Indexed by the access type; any value outside 0 to 2 shows an empty name.
const char* const kAccessTypeNames[] = {"Preconfig", "Direct", "Proxy"};

constexpr QSize kDialogUnits(413, 320);

QString TimeText(const SYSTEMTIME& time)
{
    // Month, day, minute and second are padded to two digits; year and hour are not padded.
    return QString::asprintf("%u/%02u/%02u %u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                             time.wMinute, time.wSecond);
}

QString NameOrEmpty(const char* name)
{
    return name ? QLatin1String(name) : QString();
}

QString AccessTypeName(int32_t type)
{
    // Negative and too-large values both fall back to nullptr and so to an empty string.
    return NameOrEmpty(type >= 0 && type < int32_t(std::size(kAccessTypeNames)) ? kAccessTypeNames[type] : nullptr);
}

uint64_t Address(const void* pointer)
{
    // Widened through quintptr to 64 bits, so one column type holds pointers on any build.
    return uint64_t(reinterpret_cast<quintptr>(pointer));
}

} // namespace

CDebugDialog::CDebugDialog(uint64_t itemId, const CDownloadList& downloads, QWidget* parent)
    : QDialog(parent, Qt::Window), m_nItemId(itemId), m_downloads(downloads), m_list(new CDebugListCtrl(this))
{
    setObjectName(QStringLiteral("DebugDialog"));
    // Closing the window deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("调试"));
    resize(DialogUnitsToPixels(kDialogUnits, font()));
    auto* refresh = m_btnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
    refresh->setObjectName(QStringLiteral("ctl1183"));
    connect(refresh, &QPushButton::clicked, this, &CDebugDialog::FillList);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The rows are filled before the width fit, which measures the header's columns.
    FillList();
    FitWidthToColumns();
}

void CDebugDialog::FitWidthToColumns()
{
    const QMargins margins = layout()->contentsMargins();
    // The needed width is all the columns, plus the list's frame on both sides, a vertical scroll
    // bar and the layout's side margins.
    const int needed = m_list->header()->length() + 2 * m_list->frameWidth()
                     + m_list->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    const int available = screen()->availableGeometry().width();
    // The width never shrinks and never grows past the available width, unless it is already
    // wider. With width 700, needed 1200 and a 1000-pixel screen it becomes 1000; with needed 500
    // it stays 700.
    resize(std::clamp(needed, width(), std::max(width(), available)), height());
}

CDebugListCtrl& CDebugDialog::Row(const char* property)
{
    m_list->m_nColumn = 0; // every property starts a row of its own
    return m_list->AddText(QLatin1String(property));
}

void CDebugDialog::FillList()
{
    // Painting is off while the rows are rebuilt and turns back on after FitColumns.
    m_list->setUpdatesEnabled(false);
    m_list->DeleteAllItems();
    // The top rows start at -1; AddDownloadRows sets the indent back to 0 once it is done.
    m_list->m_nIndent = -1;
    if (const CDownloadItem* item = m_downloads.FindItemById(m_nItemId)) {
        AddItemRows(*item);
        if (item->m_pDownloader)
            AddDownloadRows(*item->m_pDownloader);
    }
    m_list->FitColumns();
    m_list->setUpdatesEnabled(true);
}

void CDebugDialog::AddItemRows(const CDownloadItem& item)
{
    Row("Is Queued").AddInt(item.IsQueued());
    Row("Is Scheduled").AddInt(item.IsScheduled());
}

void CDebugDialog::AddDownloadRows(const CHttpDownloader& d)
{
    Row("Added").AddText(TimeText(d.GetTimeAdded()));
    Row("Last Modified").AddText(TimeText(d.GetLastModified()));
    Row("Download Starting Time").AddUInt64(d.GetDownloadStartingTime());
    Row("Whole Download Time").AddUInt64(d.GetWholeDownloadTime());
    Row("Url").AddText(d.GetUrl());
    Row("Download Url").AddText(d.GetDownloadUrl());
    Row("File Title").AddText(d.GetFileTitle());
    Row("Download Location").AddText(d.GetDownloadLocation());
    Row("Local FileName").AddText(d.GetLocalFileName());
    Row("Description").AddText(d.GetDescription());
    const CHttpDownloader::RequestOptions options = d.GetRequestOptions();
    // The raw number comes first, then its name, which is empty for an unknown type.
    Row("Access Type").AddInt(options.accessType).AddText(AccessTypeName(options.accessType));
    Row("Use Authorization").AddInt(options.useAuthorization);
    Row("User Name").AddText(options.userName);
    Row("Password").AddText(options.password);
    Row("Referer").AddText(options.referer);
    Row("Got File Size").AddInt(d.GetGotFileSize());
    Row("File Size").AddUInt64(d.GetFileSize());
    Row("Accept Ranges").AddInt(d.GetAcceptRanges());
    // Pointers at their full width: 32 bits would cut them.
    Row("Associated Item (ptr)").AddUInt64(Address(d.GetOwner()));
    Row("Just Get Info").AddInt(d.GetJustGetInfo());
    Row("Session").AddUInt64(Address(d.GetSession()));
    Row("Error (ptr)").AddUInt64(Address(&d.GetError()));
    AddErrorRows(d);
    const int32_t state = d.GetState();
    Row("State").AddInt(state).AddText(NameOrEmpty(DownloadStateName(state)));
    Row("Allocated").AddUInt64(d.GetAllocated());
    const uint64_t stubSize = d.GetLastStubWrittenSize();
    Row("Last Stub Written Size").AddUInt64(stubSize).AddText(FormatByteSize(stubSize, false));
    const bool terminated = d.IsTerminateEventSet();
    Row("Terminate Event").AddUInt(terminated ? WAIT_OBJECT_0 : WAIT_TIMEOUT).AddText(QLatin1String(kWaitResults));
    Row("Is Running").AddInt(d.IsRunning());
    Row("Threads Done").AddInt(d.GetThreadsDone());
    Row("Threads Running").AddInt(d.GetThreadsRunning());
    Row("Threads Failed").AddInt(d.GetThreadsFailed());
    // A new preparation replaces the sections: they are read under their lock.
    const auto lock = d.LockSections();
    const CHttpDownloader::SectionList& sections = d.GetSections(lock);
    // The count row comes first, then each section's rows at indents 1 and 2, all while the lock
    // is held.
    Row("Sections").AddInt(int32_t(sections.size()));
    for (const auto& section : sections)
        AddSectionRows(*section);
    // Reset to 0 for any rows added after the sections.
    m_list->m_nIndent = 0;
}

void CDebugDialog::AddErrorRows(const CHttpDownloader& d)
{
    const CDownloadError& error = d.GetError();
    // The error rows sit at indent 1, under the Error (ptr) row.
    m_list->m_nIndent = 1;
    // The counter is atomic, and load() reads a single snapshot of it.
    Row("Error Counter").AddInt(error.m_nErrorCounter.load());
    Row("Error ID").AddUInt(error.GetErrorId());
    Row("Error String").AddText(error.GetText());
    m_list->m_nIndent = 0;
}

void CDebugDialog::AddSectionRows(const CSection& s)
{
    // The index sits at indent 1 and its details at 2, so each section reads as a group.
    m_list->m_nIndent = 1;
    Row("Index").AddInt(s.m_nIndex);
    m_list->m_nIndent = 2;
    Row("Downloader (ptr)").AddUInt64(Address(s.m_pDownloader));
    const int32_t status = s.m_nLastStatus;
    Row("Last Status").AddInt(status).AddText(NameOrEmpty(SectionStatusName(status)));
    Row("Is Assigned").AddInt(s.m_bIsAssigned);
    Row("Is Working").AddInt(s.m_bIsWorking);
    Row("Is Failed").AddInt(s.m_bIsFailed);
    Row("Is Unknown Length").AddInt(s.m_bIsUnknownLength);
    Row("Is Reached Zero").AddInt(s.m_bIsReachedZero);
    Row("Range Start Initial").AddUInt64(s.m_nRangeStartInitial);
    Row("Range Start").AddUInt64(s.m_nRangeStart);
    Row("Range End").AddUInt64(s.m_nRangeEnd);
    Row("Transfer Rate").AddUInt(s.m_nTransferRate);
    Row("Transfer Size").AddUInt(s.m_nTransferSize);
}
