#pragma once

#include "mainframe/core/DownloadRows.h"
#include "mainframe/core/ItemKeyIndex.h"
#include "mainframe/core/RowTally.h"

#include <cstdint>
#include <functional>
#include <vector>

// The downloads list: its rows top first, each an item that owns its download
// and its open properties dialog; the items by id and by the texts that make a
// duplicate, and the tally of the rows. A window that shows it hears of every
// change through its observer and tells it how the user reordered the rows.
// User-interface thread only.
class CDownloadList final : public CDownloadRows
{
public:
    // Hears of the list's changes, right after each.
    class Observer
    {
    public:
        virtual void OnRowsAppended(int first, int last) = 0;
        // The rows (ascending) are out of the list; their items are destroyed
        // right after.
        virtual void OnRowsRemoved(const std::vector<int>& rows) = 0;
        // The rows (ascending) may show other values than when the last tick
        // told of them.
        virtual void OnRowsChanged(const std::vector<int>& rows) = 0;

    protected:
        ~Observer() = default;
    };
    using SelectedRows = std::function<std::vector<int>()>;

    CDownloadList() = default;
    // Destroys every item still in the list with its download and its dialog:
    // the running ones must have been taken out.
    ~CDownloadList();
    CDownloadList(const CDownloadList&) = delete;
    CDownloadList& operator=(const CDownloadList&) = delete;

    // One observer at a time; null: none.
    void SetObserver(Observer* observer) { m_observer = observer; }
    // Where the selected rows come from; none, no row is selected.
    void SetSelection(SelectedRows selected) { m_selected = std::move(selected); }

    int GetItemCount() const override { return int(m_rows.size()); }
    CDownloadItem* GetItem(int row) const override { return m_rows[size_t(row)]; }
    std::vector<int> GetSelectedRows() const override;
    bool FindItem(const QString& url, const QString& downloadUrl, const QString& path) const override;
    int AddItem(CDownloadItem* item) override;
    CDownloadItem* FindItemById(uint64_t id) const { return m_keys.FindById(id); }

    // The rows at rest are counted once; the others are read at every call.
    RowTally TallyRows() const { return m_tally.Count(GetItemCount()); }
    // The refresh tick's tally: the woken rows found resting go to rest, and
    // the observer hears of the rows that may show something new.
    RowTally TakeTally();

    // Removes the rows (ascending, no repeats; rows out of range are left out)
    // in one pass however many go, and destroys their items. With deleteFile,
    // each row's own file in its download folder is deleted first, if it
    // exists. The caller makes sure that none of their downloads runs.
    void RemoveItems(const std::vector<int>& rows, bool deleteFile);
    // Row k becomes the old row order[k]; order is a permutation of the rows.
    void Reorder(const std::vector<int>& order);
    // Takes the items whose download still runs out of the list, so that its
    // destruction leaves them and their downloads alone.
    std::vector<CDownloadItem*> TakeRunningItems();

private:
    // Out of the indexes, and the rows (ascending) out of m_rows; tells the observer.
    void Unlist(const std::vector<int>& rows);
    void Renumber(size_t first);

    std::vector<CDownloadItem*> m_rows; // owned
    // Mutable: a lookup first takes in the changes the engine told it of.
    mutable CItemKeyIndex m_keys;
    CRowTally m_tally;
    std::vector<int> m_changedRows; // the last tick's, kept for its capacity
    Observer* m_observer = nullptr;
    SelectedRows m_selected;
};
