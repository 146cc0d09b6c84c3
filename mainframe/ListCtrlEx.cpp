/*
 * Implements a report-style list on a QTreeView over a CListModel that holds one item-data value
 * per row, and asks virtual methods for cell data, sort keys and column titles. Sorting takes one
 * key per row, stable-sorts the row numbers and hands the resulting permutation to the model and
 * then to OnItemsReordered; moves and drops build a permutation in the same way. Column visibility
 * lives in m_arrColumnVisible, kept in step with the header's hidden sections, and list positions
 * are derived from it. SaveColumns and RestoreColumns turn the visible set, display order and
 * widths into a fixed-size byte block and back. Row dragging is tracked by the mouse handlers
 * alone, with an insert mark painted over the viewport.
 */
#include "mainframe/ListCtrlEx.h"

#include "mainframe/core/CaseFold.h"
#include "mainframe/ListModel.h"
#include "platform/BinaryReader.h"
#include "platform/BinaryWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace {

// Height in pixels of the insert mark painted during a drag; paintEvent centres it on the row
// boundary.
constexpr int kInsertMarkThickness = 2;

// Yields -1, 0 or 1 for any two comparable values: ThreeWay(3, 5) is 0 - 1 = -1.
int ThreeWay(auto a, auto b)
{
    return (a > b) - (a < b);
}

// A stored width is the low 16 bits of its entry, signed, as the list control
// reads it.
int StoredWidth(int32_t entry)
{
    // For example, an entry of 0x0001FFFF keeps 0xFFFF, which reads as -1; RestoreColumns treats a
    // width that is not positive as no width and uses the default instead.
    return int16_t(uint32_t(entry) & 0xFFFF);
}

} // namespace

// The stored layout, read but not yet checked.
struct CListCtrlEx::StoredColumns
{
    // Number of columns on show; IsValidLayout rejects a count above the column count before it
    // slices order by it.
    uint32_t count = 0;
    // List positions in display order; only the first count entries are checked and used.
    std::vector<int32_t> order;
    // Widths by list position, each read through StoredWidth.
    std::vector<int32_t> width;
    // Flags by column id, which must each be 0 or 1.
    std::vector<int32_t> visible;
};

CListCtrlEx::SortKey CListCtrlEx::SortKey::Text(const QString& text)
{
    // The text is folded once here, so CompareSortKeys can compare it case-sensitively.
    return {Rank::Known, 0, CaseFolded(text)};
}

// Ranks compare by their enum order, Lowest before Known before Highest, so number and text only
// break ties within one rank.
int CListCtrlEx::CompareSortKeys(const SortKey& a, const SortKey& b)
{
    if (a.rank != b.rank)
        return ThreeWay(int(a.rank), int(b.rank));
    if (a.number != b.number)
        return ThreeWay(a.number, b.number);
    // Folded texts order as a comparison ignoring case orders the originals.
    return ThreeWay(QString::compare(a.text, b.text, Qt::CaseSensitive), 0);
}

// All three column arrays start as zeros, so no column counts as visible, and the model gets one
// header slot per column.
CListCtrlEx::CListCtrlEx(int columnCount, QWidget* parent)
    : QTreeView(parent),
      m_nColumnCount(columnCount),
      m_arrColumnOrder(size_t(columnCount)),
      m_arrColumnWidth(size_t(columnCount)),
      m_arrColumnVisible(size_t(columnCount)),
      m_model(new CListModel(*this, columnCount, this))
{
    // The model is set before the header is configured, since the header's sections come from the
    // model's columns and the hide loop below works on them.
    setModel(m_model);
    // A report list: whole rows, no tree decoration, one focus frame per row.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);

    QHeaderView* header = this->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0); // stored small widths must come back as stored
    header->setCascadingSectionResizes(false);
    header->setFirstSectionMovable(true);
    header->setSortIndicatorShown(true);
    // Every section starts hidden, matching the zero flags in m_arrColumnVisible.
    for (int id = 0; id < m_nColumnCount; ++id)
        header->hideSection(id);
    // With no sort column, setting the indicator to -1 shows no arrow.
    ApplySortIndicator();
    connect(header, &QHeaderView::sectionClicked, this, &CListCtrlEx::OnHeaderClicked);
}

CListCtrlEx::~CListCtrlEx() = default;

int CListCtrlEx::GetItemCount() const
{
    return m_model->RowCount();
}

quintptr CListCtrlEx::GetItemData(int row) const
{
    return m_model->ItemAt(row);
}

void CListCtrlEx::InsertItem(int row, quintptr data)
{
    m_model->InsertRow(row, data);
}

void CListCtrlEx::DeleteItem(int row)
{
    m_model->RemoveRow(row);
}

void CListCtrlEx::DeleteItems(const std::vector<int>& rows)
{
    if (rows.size() == 1) {
        DeleteItem(rows.front()); // the model keeps the selection on its own
        return;
    }
    if (rows.empty())
        return;
    // Where each row that stays will be; -1 for the rows that go.
    std::vector<int> newRow(static_cast<size_t>(GetItemCount()));
    // Relies on rows being ascending, because next only advances when it matches. For five rows
    // and rows {1, 3}, newRow becomes [0, -1, 1, -1, 2] and kept is 3.
    auto next = rows.cbegin();
    int kept = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        const bool goes = next != rows.cend() && *next == row;
        next += goes ? 1 : 0;
        newRow[size_t(row)] = goes ? -1 : kept++;
    }
    std::vector<int> selected;
    // The selection is mapped before the model reset, which would otherwise clear it.
    for (int row : GetSelectedRows()) {
        if (newRow[size_t(row)] >= 0)
            selected.push_back(newRow[size_t(row)]);
    }
    const QModelIndex current = currentIndex();
    int currentRow = -1;
    // The current row moves to the first row at or after it that stays, or to the new last row
    // when none does: with newRow [0, 1, -1, -1], a current row of 2 becomes 1. When no row is
    // kept, there is no current row.
    if (current.isValid() && kept > 0) {
        const auto stays = std::find_if(newRow.cbegin() + current.row(), newRow.cend(), [](int r) { return r >= 0; });
        currentRow = stays != newRow.cend() ? *stays : kept - 1;
    }
    const int scroll = verticalScrollBar()->value();

    m_model->RemoveRows(rows);
    SelectRows(selected, QItemSelectionModel::ClearAndSelect);
    if (currentRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(currentRow, current.column()), QItemSelectionModel::NoUpdate);
    // Lays the rows out now, so that the scroll bar's range fits the new row count before the old
    // value is set back.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(scroll);
}

void CListCtrlEx::DeleteAllItems()
{
    m_model->RemoveAllRows();
}

void CListCtrlEx::RowsChanged(const std::vector<int>& rows)
{
    m_model->RowsChanged(rows);
}

void CListCtrlEx::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&)
{
    // Only the rows on show are repainted: the row at the viewport's top, through the row at its
    // bottom edge or, when the rows end above that edge, the last row.
    const QModelIndex top = indexAt(QPoint(0, 0));
    // No index at the top-left means no row on show, and a hidden control paints nothing.
    if (!top.isValid() || !isVisible())
        return;
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = std::max(topLeft.row(), top.row());
    const int last = std::min(bottomRight.row(), bottom.isValid() ? bottom.row() : GetItemCount() - 1);
    // A change wholly above or below the rows on show leaves first above last and repaints
    // nothing. For changed rows 3 to 40 with rows 10 to 25 on show, only rows 10 to 25 are
    // repainted.
    if (first <= last)
        viewport()->update(RowRect(first).united(RowRect(last)));
}

std::vector<int> CListCtrlEx::GetSelectedRows() const
{
    std::vector<int> rows;
    // The runs are sorted and merged, so the rows come out ascending with no repeats.
    for (const auto& [first, last] : GetSelectedRuns()) {
        for (int row = first; row <= last; ++row)
            rows.push_back(row);
    }
    return rows;
}

// The selection's ranges may overlap (a row selected cell by cell, or twice).
std::vector<std::pair<int, int>> CListCtrlEx::GetSelectedRuns() const
{
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    // Sorts by top, then merges ranges that overlap or touch: (2, 4), (3, 6) and (7, 7) become the
    // single run (2, 7).
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> runs;
    for (const auto& [top, bottom] : ranges) {
        if (!runs.empty() && top <= runs.back().second + 1)
            runs.back().second = std::max(runs.back().second, bottom);
        else
            runs.emplace_back(top, bottom);
    }
    return runs;
}

void CListCtrlEx::SelectRows(const std::vector<int>& rows, QItemSelectionModel::SelectionFlags flags)
{
    QItemSelection selection;
    // Consecutive rows make one range across all columns: rows {1, 2, 3, 7} give the ranges 1 to 3
    // and 7 to 7.
    for (size_t k = 0; k < rows.size();) {
        size_t end = k + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        selection.append(QItemSelectionRange(m_model->index(rows[k], 0), m_model->index(rows[end - 1], m_nColumnCount - 1)));
        k = end;
    }
    selectionModel()->select(selection, flags);
}

void CListCtrlEx::SelectRowRange(int first, int count)
{
    QItemSelection selection;
    // A count of 0 selects nothing, and ClearAndSelect then simply clears the selection.
    if (count > 0)
        selection.select(m_model->index(first, 0), m_model->index(first + count - 1, m_nColumnCount - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The base returns an invalid QVariant for every role, so cells show nothing.
QVariant CListCtrlEx::GetCellData(quintptr, int, int) const
{
    return {};
}

CListCtrlEx::SortKey CListCtrlEx::GetSortKey(quintptr, int) const
{
    // Every key is Known with number 0 and empty text, so the stable sort leaves the rows as they
    // are.
    return {};
}

// Leaves title, format and width as the caller set them, which here is empty, 0 (left) and -1;
// WidthOrDefault turns the -1 into the header's default.
void CListCtrlEx::GetColumnInfo(int, QString&, int&, int&) const {}

bool CListCtrlEx::CanHideColumn(int) const
{
    return true;
}

void CListCtrlEx::OnItemsReordered(const std::vector<int>&) {}

void CListCtrlEx::ReorderRows(const std::vector<int>& order)
{
    // The model reorders first, so OnItemsReordered sees the rows already in their new places.
    m_model->Reorder(order);
    OnItemsReordered(order);
}

int CListCtrlEx::SortByColumn(int columnId)
{
    // The flag starts at 0, so the first sort is ascending. It flips even for a negative id, which
    // changes the direction of the next sort.
    m_bSortAscending = !m_bSortAscending;
    const int previous = m_nSortColumn;
    m_nSortColumn = columnId >= 0 && columnId < m_nColumnCount ? columnId : -1;
    ApplySortIndicator();
    if (m_nSortColumn < 0)
        return previous;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<SortKey> keys;
    keys.reserve(size_t(GetItemCount()));
    // Keys are taken once per row, before any row moves.
    for (int row = 0; row < GetItemCount(); ++row)
        keys.push_back(GetSortKey(GetItemData(row), m_nSortColumn));
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const int direction = m_bSortAscending ? 1 : -1;
    // stable_sort keeps rows with equal keys in their current order in both directions, since the
    // negated comparison stays 0 for them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return direction * CompareSortKeys(keys[size_t(a)], keys[size_t(b)]) < 0;
    });
    ReorderRows(order);
    QGuiApplication::restoreOverrideCursor();
    return previous;
}

void CListCtrlEx::ApplySortIndicator()
{
    header()->setSortIndicator(m_nSortColumn, m_bSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CListCtrlEx::OnHeaderClicked(int id)
{
    ApplySortIndicator();
    emit ColumnClicked(id);
}

void CListCtrlEx::ShowColumn(int id)
{
    if (id < 0 || id >= m_nColumnCount) {
        qWarning("CListCtrlEx::ShowColumn: no column %d", id);
        return;
    }
    // Showing a column that is already on show changes nothing, not even its width.
    if (m_arrColumnVisible[size_t(id)])
        return;
    QString title;
    int format = 0;
    int width = -1;
    GetColumnInfo(id, title, format, width);
    m_model->SetColumnHeader(id, title, format);

    // In at its list position among the columns on show.
    std::vector<int> displayed = DisplayedColumns();
    // ColumnPosition counts the visible ids below this one, taken before its own flag is set. With
    // [5, 0, 2] on show, id 3 has position 2 and goes in at index 2, giving [5, 0, 3, 2].
    const size_t rank = std::min(size_t(ColumnPosition(id)), displayed.size());
    displayed.insert(displayed.begin() + qsizetype(rank), id);
    // The flag is set before ArrangeColumns, which puts visible ids in the given order and hidden
    // ones after them.
    m_arrColumnVisible[size_t(id)] = 1;
    header()->showSection(id);
    ArrangeColumns(displayed);
    // A section shown again would keep its old width.
    header()->resizeSection(id, WidthOrDefault(width));
}

void CListCtrlEx::HideColumn(int id)
{
    // IsColumnVisible also rejects ids out of range.
    if (!IsColumnVisible(id))
        return;
    m_arrColumnVisible[size_t(id)] = 0;
    // The section keeps its visual place; only a later ArrangeColumns moves hidden sections after
    // the visible ones.
    header()->hideSection(id);
    if (id == m_nSortColumn) {
        // Its arrow goes with it.
        m_nSortColumn = -1;
        ApplySortIndicator();
    }
}

void CListCtrlEx::HideAllColumns()
{
    for (int id = 0; id < m_nColumnCount; ++id) {
        m_arrColumnVisible[size_t(id)] = 0;
        header()->hideSection(id);
    }
}

bool CListCtrlEx::IsColumnVisible(int id) const
{
    return id >= 0 && id < m_nColumnCount && m_arrColumnVisible[size_t(id)];
}

void CListCtrlEx::OnAutoSizeColumns()
{
    // Updates are off, so the columns resize without a repaint for each one.
    setUpdatesEnabled(false);
    for (int id = 0; id < m_nColumnCount; ++id) {
        if (IsColumnVisible(id))
            resizeColumnToContents(id);
    }
    setUpdatesEnabled(true);
}

int CListCtrlEx::ColumnPosition(int id) const
{
    // The id must lie within 0 to the column count.
    return int(std::count(m_arrColumnVisible.begin(), m_arrColumnVisible.begin() + id, 1));
}

int CListCtrlEx::ColumnAt(int position) const
{
    for (int id = 0; id < m_nColumnCount; ++id) {
        // position counts down on each visible id. For visible ids {1, 4, 6}, position 1 returns
        // 4, and a position past the last visible id returns -1.
        if (m_arrColumnVisible[size_t(id)] && position-- == 0)
            return id;
    }
    return -1;
}

int CListCtrlEx::DefaultWidth(int id) const
{
    QString title;
    int format = 0;
    int width = -1;
    GetColumnInfo(id, title, format, width);
    return WidthOrDefault(width);
}

int CListCtrlEx::WidthOrDefault(int width) const
{
    return width > 0 ? width : header()->defaultSectionSize();
}

std::vector<int> CListCtrlEx::DisplayedColumns() const
{
    std::vector<int> ids;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int id = header()->logicalIndex(visual);
        if (IsColumnVisible(id))
            ids.push_back(id);
    }
    return ids;
}

void CListCtrlEx::ArrangeColumns(const std::vector<int>& displayed)
{
    // Hidden ids follow the visible ones, in ascending id order.
    std::vector<int> sequence = displayed;
    for (int id = 0; id < m_nColumnCount; ++id) {
        if (!IsColumnVisible(id))
            sequence.push_back(id);
    }
    // Each move takes an id to the visual index just after those already placed. Because those all
    // sit before it, its current index is never below visual, and the move leaves them in place.
    for (int visual = 0; visual < int(sequence.size()); ++visual)
        header()->moveSection(header()->visualIndex(sequence[size_t(visual)]), visual);
}

QByteArray CListCtrlEx::SaveColumns()
{
    const std::vector<int> displayed = DisplayedColumns();
    // Refills the first count entries of the order and width arrays from the header; entries past
    // the count are written unchanged.
    m_nOrderCount = int32_t(displayed.size());
    for (int k = 0; k < m_nOrderCount; ++k) {
        // Order entries are list positions: with ids {1, 3, 4} on show as [4, 1, 3], the order is
        // [2, 0, 1]. Width k is the width of the k-th visible id, here ids 1, 3 and 4.
        m_arrColumnOrder[size_t(k)] = ColumnPosition(displayed[size_t(k)]);
        m_arrColumnWidth[size_t(k)] = header()->sectionSize(ColumnAt(k));
    }
    BinaryWriter writer;
    writer.writeUInt32(uint32_t(m_nOrderCount));
    // Writes the count first, then every entry of order, widths and visible flags, n of each,
    // whatever the count.
    for (const std::vector<int32_t>* array : {&m_arrColumnOrder, &m_arrColumnWidth, &m_arrColumnVisible}) {
        for (int32_t entry : *array)
            writer.writeInt32(entry);
    }
    return writer.data();
}

bool CListCtrlEx::RestoreColumns(const QByteArray& value)
{
    const size_t n = size_t(m_nColumnCount);
    // Any other size is refused before reading: for 10 columns only 4 + 120 = 124 bytes are
    // accepted.
    if (value.size() != qsizetype(sizeof(uint32_t) + 3 * n * sizeof(int32_t)))
        return false;
    // QBuffer reads through a non-const QByteArray pointer, hence the copy.
    QByteArray bytes = value;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryReader reader(&buffer);
    StoredColumns stored;
    reader.readUInt32(&stored.count);
    for (std::vector<int32_t>* array : {&stored.order, &stored.width, &stored.visible}) {
        array->resize(n);
        for (int32_t& entry : *array)
            reader.readInt32(&entry);
    }
    // Nothing in the control changes until the whole layout has passed.
    if (!IsValidLayout(stored))
        return false;

    m_nOrderCount = int32_t(stored.count);
    // The order and width arrays are kept as stored, so a later SaveColumns writes their entries
    // past the count back unchanged.
    m_arrColumnOrder = stored.order;
    m_arrColumnWidth = stored.width;
    setUpdatesEnabled(false);
    // Each column newly shown here also takes its title, alignment and default width from
    // GetColumnInfo; the loops below then set the stored order and widths.
    for (int id = 0; id < m_nColumnCount; ++id) {
        if (stored.visible[size_t(id)])
            ShowColumn(id);
        else
            HideColumn(id);
    }
    std::vector<int> displayed;
    // Stored order entries are list positions, mapped here back to ids. IsValidLayout made them a
    // permutation of 0 to count - 1, so each one maps to a visible id.
    for (int k = 0; k < m_nOrderCount; ++k)
        displayed.push_back(ColumnAt(stored.order[size_t(k)]));
    ArrangeColumns(displayed);
    for (int position = 0; position < m_nOrderCount; ++position) {
        const int id = ColumnAt(position);
        const int width = StoredWidth(stored.width[size_t(position)]);
        // A stored width of 0 or less takes the column's default width.
        header()->resizeSection(id, width > 0 ? width : DefaultWidth(id));
    }
    setUpdatesEnabled(true);
    return true;
}

// Only what this control itself writes: count visible flags of 0 or 1, the
// order a permutation of the positions, and no column hidden that the user
// cannot hide. Any other value is a damaged or hand-made one; taking part of
// it could leave no header to right-click on.
bool CListCtrlEx::IsValidLayout(const StoredColumns& stored) const
{
    // The count is checked first, so the slice of order below stays within the array.
    if (stored.count > uint32_t(m_nColumnCount))
        return false;
    uint32_t shown = 0;
    for (int id = 0; id < m_nColumnCount; ++id) {
        const int32_t flag = stored.visible[size_t(id)];
        if (flag != 0 && flag != 1)
            return false;
        if (flag == 0 && !CanHideColumn(id))
            return false;
        shown += uint32_t(flag);
    }
    // The count must equal the number of flags set, so that list positions 0 to count - 1 each
    // name a visible id.
    if (shown != stored.count)
        return false;
    std::vector<int32_t> positions(stored.order.begin(), stored.order.begin() + stored.count);
    // The sorted positions must be exactly 0, 1, ..., count - 1: [2, 0, 1] passes, while [0, 0, 2]
    // fails.
    std::sort(positions.begin(), positions.end());
    for (uint32_t k = 0; k < stored.count; ++k) {
        if (positions[k] != int32_t(k))
            return false;
    }
    return true;
}

void CListCtrlEx::MoveSelectedItems(int mode, int index)
{
    // The selected rows come ascending, which the binary search below relies on.
    const std::vector<int> selected = GetSelectedRows();
    const int count = GetItemCount();
    const int moved = int(selected.size());
    if (moved == 0)
        return;
    // The target among the rows that are left once the selected ones are out.
    int target = 0;
    switch (mode) {
    case MoveToIndex:
        if (index < 0 || index > count)
            return;
        // Selected rows above index drop out before it: with six rows, {1, 2} selected and index
        // 5, target is 3, giving [0, 3, 4, 1, 2, 5], so the block lands before old row 5. An index
        // equal to the row count moves the block to the end.
        target = index - int(std::count_if(selected.begin(), selected.end(), [index](int r) { return r < index; }));
        break;
    case MoveUp:
        if (selected.front() == 0)
            return;
        // The block gathers just above its first row: {2, 4} in six rows gives [0, 2, 4, 1, 3, 5].
        target = selected.front() - 1;
        break;
    case MoveDown:
        // The mirror of MoveUp: the last selected row goes one down, the block
        // closing up above it.
        if (selected.back() == count - 1)
            return;
        // For {1, 3} in six rows, target is 3 + 2 - 2 = 3, giving [0, 2, 4, 1, 3, 5].
        target = selected.back() + 2 - moved;
        break;
    case MoveToTop:
        target = 0;
        break;
    case MoveToBottom:
        target = count - moved;
        break;
    default:
        return;
    }
    std::vector<int> order;
    order.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        if (!std::binary_search(selected.begin(), selected.end(), row))
            order.push_back(row);
    }
    order.insert(order.begin() + target, selected.begin(), selected.end());

    setUpdatesEnabled(false);
    ReorderRows(order);
    // The moved rows always end up as one contiguous block, selected in full.
    SelectRowRange(target, moved);
    setUpdatesEnabled(true);
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        // Another button during a drag ends it without a move.
        CancelDrag();
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // Only a left press on a row can start a drag; any other press leaves -1.
    m_nPressedRow = event->button() == Qt::LeftButton && pressed.isValid() ? pressed.row() : -1;
    m_pressPoint = event->position().toPoint();
}

void CListCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bDragging) {
        SetInsertMark(InsertMarkHitTest(point));
        return;
    }
    if (m_nPressedRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        // A press on a row drags rows; it never selects by dragging.
        if ((point - m_pressPoint).manhattanLength() > QApplication::startDragDistance()) {
            // Once the mouse has moved past the platform's drag distance, the drag starts and the
            // insert mark shows at once.
            OnBeginDrag();
            SetInsertMark(InsertMarkHitTest(point));
        }
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging && event->button() == Qt::LeftButton) {
        // The target is read before CancelDrag clears the mark; outside the viewport it is -1 and
        // no row moves.
        const int target = InsertMarkHitTest(event->position().toPoint());
        CancelDrag();
        // The base release is skipped, so the view state its press may have set is reset here.
        setState(NoState);
        if (target >= 0)
            MoveSelectedItems(MoveToIndex, target);
        event->accept();
        return;
    }
    m_nPressedRow = -1;
    QTreeView::mouseReleaseEvent(event);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event)
{
    if (m_bDragging && event->key() == Qt::Key_Escape) {
        CancelDrag();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The keyboard's other way to the context menu; Qt knows only the menu key.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()), event->modifiers());
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CListCtrlEx::focusOutEvent(QFocusEvent* event)
{
    // A drag whose mouse went elsewhere must not move rows at a later release.
    CancelDrag();
    QTreeView::focusOutEvent(event);
}

void CListCtrlEx::OnBeginDrag()
{
    m_bDragging = 1;
}

void CListCtrlEx::CancelDrag()
{
    // Also clears the pressed row, so a drag cannot restart before the next press.
    m_bDragging = 0;
    m_nPressedRow = -1;
    SetInsertMark(-1);
}

int CListCtrlEx::InsertMarkHitTest(const QPoint& point) const
{
    // Outside the viewport, or with no rows, there is nowhere to drop.
    if (!viewport()->rect().contains(point) || GetItemCount() == 0)
        return -1;
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return GetItemCount(); // below the rows: after the last one
    const QRect rect = visualRect(index);
    // The upper half of a row inserts before it and the lower half after it: for a row at top 40
    // with height 20, y 49 gives that row and y 50 the next.
    return point.y() >= rect.top() + rect.height() / 2 ? index.row() + 1 : index.row();
}

QRect CListCtrlEx::RowRect(int row) const
{
    const std::vector<int> displayed = DisplayedColumns();
    // The row's top and height come from its first displayed column; with no column on show, the
    // rectangle has height 0 at y 0.
    const QRect cell = displayed.empty() ? QRect() : visualRect(m_model->index(row, displayed.front()));
    // It spans from the scrolled-off left edge across the header's full length.
    return {-horizontalOffset(), cell.y(), header()->length(), cell.height()};
}

void CListCtrlEx::SetInsertMark(int row)
{
    // Repaints only when the mark changes, so moves within one half-row cost nothing.
    if (row == m_nInsertMark)
        return;
    m_nInsertMark = row;
    viewport()->update();
}

void CListCtrlEx::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (m_nInsertMark < 0 || GetItemCount() == 0)
        return;
    // A mark equal to the row count sits on the bottom edge of the last row; any other mark sits
    // on the top edge of its row.
    const bool after = m_nInsertMark >= GetItemCount();
    const QRect row = RowRect(after ? GetItemCount() - 1 : m_nInsertMark);
    // The mark is centred on y: with a thickness of 2, it covers y - 1 and y.
    const int y = after ? row.top() + row.height() : row.top();
    QPainter painter(viewport());
    // Filled, not drawn as a line: an aliased line would cover one pixel more.
    painter.fillRect(0, y - kInsertMarkThickness / 2, viewport()->width(), kInsertMarkThickness,
                     palette().color(QPalette::WindowText));
}
