/*
 * Holds the downloads list's rows as owned item pointers in display order. Each add and removal
 * also updates the key index (m_keys) and the row tally (m_tally), then tells the observer if
 * there is one. Every removal goes through Unlist, which compacts m_rows in one pass, takes the
 * items out of both indexes, renumbers the rows after them and notifies. Only after that are the
 * items deleted or handed back to the caller. After each operation, each item's m_nRow equals its
 * position in m_rows.
 */
#include "mainframe/core/DownloadList.h"

#include "engine/HttpDownloader.h"
#include "engine/OwnFiles.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/RemoveFile.h"

#include <algorithm>

namespace {

// Only the download's own file: a damaged or crafted list could name any file
// of the user.
void DeleteOwnFile(const CDownloadItem& item)
{
    // An item without a download has no file to remove.
    if (!item.m_pDownloader)
        return;
    const CHttpDownloader& download = *item.m_pDownloader;
    const QString file = OwnFilePath(download.GetLocalFileName(), download.GetDownloadLocation(),
                                     download.GetFileTitle());
    // An empty path from OwnFilePath means there is nothing of this download's to delete.
    if (!file.isEmpty())
        RemoveFile(file);
}

} // namespace

CDownloadList::~CDownloadList()
{
    // The list owns every item still in m_rows.
    for (CDownloadItem* item : m_rows)
        delete item; // with its dialog and its download
}

std::vector<int> CDownloadList::GetSelectedRows() const
{
    return m_selected ? m_selected() : std::vector<int>();
}

bool CDownloadList::FindItem(const QString& url, const QString& downloadUrl, const QString& path) const
{
    return m_keys.Contains(url, downloadUrl, path);
}

int CDownloadList::AddItem(CDownloadItem* item)
{
    // The new row's number is the current count, so m_nRow is set before the indexes and the tally
    // see the item.
    const int row = GetItemCount();
    item->m_nRow = row;
    m_rows.push_back(item);
    m_keys.Insert(item);
    m_tally.Insert(*item);
    if (m_observer)
        m_observer->OnRowsAppended(row, row);
    return row;
}

RowTally CDownloadList::TakeTally()
{
    // Take fills m_changedRows in awake-slot order, which is not row order.
    RowTally tally = m_tally.Take(GetItemCount(), m_changedRows);
    if (m_observer && !m_changedRows.empty()) {
        // The observer is promised ascending rows.
        std::sort(m_changedRows.begin(), m_changedRows.end());
        m_observer->OnRowsChanged(m_changedRows);
    }
    return tally;
}

void CDownloadList::RemoveItems(const std::vector<int>& rows, bool deleteFile)
{
    std::vector<int> going;
    std::vector<CDownloadItem*> items;
    for (int row : rows) {
        // Unlist's single pass relies on the remaining rows being ascending with no repeats, as
        // the caller passes them.
        if (row < 0 || row >= GetItemCount())
            continue;
        // The file is deleted while the item still holds its download.
        if (deleteFile)
            DeleteOwnFile(*m_rows[size_t(row)]);
        going.push_back(row);
        items.push_back(m_rows[size_t(row)]);
    }
    // The rows go first, so that nothing can show them from a deleted item.
    Unlist(going);
    for (CDownloadItem* item : items)
        delete item; // with its dialog and its download
}

void CDownloadList::Unlist(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    // next steps through the removed rows in step with the scan. Example: with 5 rows and {1,3}
    // removed, old rows 2 and 4 move to rows 1 and 2, and kept ends at 3.
    auto next = rows.cbegin();
    // Rows above the first removed one keep their places.
    size_t kept = size_t(rows.front());
    for (size_t row = kept; row < m_rows.size(); ++row) {
        CDownloadItem* item = m_rows[row];
        if (next != rows.cend() && size_t(*next) == row) {
            ++next;
            m_keys.Erase(item);
            m_tally.Remove(*item);
            item->m_nRow = -1;
        } else {
            m_rows[kept++] = item;
        }
    }
    m_rows.resize(kept);
    // Only rows from the first removed one on can have moved.
    Renumber(size_t(rows.front()));
    if (m_observer)
        m_observer->OnRowsRemoved(rows);
}

void CDownloadList::Renumber(size_t first)
{
    for (size_t row = first; row < m_rows.size(); ++row)
        m_rows[row]->m_nRow = int32_t(row);
}

void CDownloadList::Reorder(const std::vector<int>& order)
{
    std::vector<CDownloadItem*> rows(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        rows[k] = m_rows[size_t(order[k])];
    // The key index and the tally hold items by id and pointer, not by row, so only the row
    // numbers need updating.
    m_rows.swap(rows);
    // Take reports changed rows through m_nRow, so the numbers must follow the new order.
    Renumber(0);
}

std::vector<CDownloadItem*> CDownloadList::TakeRunningItems()
{
    std::vector<int> rows;
    std::vector<CDownloadItem*> running;
    // Rows are collected top down, so they reach Unlist in ascending order.
    for (size_t row = 0; row < m_rows.size(); ++row) {
        CDownloadItem* item = m_rows[row];
        if (item->m_pDownloader && item->m_pDownloader->IsRunning()) {
            rows.push_back(int(row));
            running.push_back(item);
        }
    }
    // The items are unlisted but not deleted: the caller now owns them.
    Unlist(rows);
    return running;
}
