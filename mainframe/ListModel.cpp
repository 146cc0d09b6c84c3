/*
 * Holds the rows of a CListCtrlEx as one item-data value each, and its columns as a title and an
 * alignment format each, in a flat table with no child rows. Cell data for every role except
 * alignment is asked of the list's GetCellData for the row's item; alignment comes from the stored
 * format. Single rows are inserted and removed with row signals, which keep persistent indexes,
 * while bulk removal and clearing reset the model. Reorder applies a permutation as a layout
 * change and moves every persistent index, such as the selection, along with its item.
 */
#include "mainframe/ListModel.h"

#include "mainframe/ListCtrlEx.h"

#include <algorithm>

CListModel::CListModel(const CListCtrlEx& list, int columnCount, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_headers(size_t(columnCount))
{
}

int CListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int CListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const
{
    // An index that is invalid or outside the table yields an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(index.column()));
    return m_list.GetCellData(ItemAt(index.row()), index.column(), role);
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range have no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(section));
    return {};
}

void CListModel::SetColumnHeader(int id, const QString& title, int format)
{
    m_headers[size_t(id)] = {title, format};
    // Emitting headerDataChanged lets the header show the new title and alignment.
    emit headerDataChanged(Qt::Horizontal, id, id);
}

Qt::Alignment CListModel::Alignment(int id) const
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    // Any format other than right or centre aligns left, and every cell is centred vertically.
    if (m_headers[size_t(id)].format == CListCtrlEx::LVCFMT_RIGHT)
        horizontal = Qt::AlignRight;
    else if (m_headers[size_t(id)].format == CListCtrlEx::LVCFMT_CENTER)
        horizontal = Qt::AlignHCenter;
    return horizontal | Qt::AlignVCenter;
}

void CListModel::InsertRow(int row, quintptr item)
{
    // Negative rows go first, and rows past the end are appended.
    row = std::clamp(row, 0, RowCount());
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, item);
    endInsertRows();
}

void CListModel::RemoveRow(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void CListModel::RemoveRows(const std::vector<int>& rows)
{
    beginResetModel();
    // rows must be ascending: in one pass, each kept item slides down over the removed ones.
    auto next = rows.cbegin();
    size_t kept = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (next != rows.cend() && size_t(*next) == row)
            ++next;
        else
            m_rows[kept++] = m_rows[row];
    }
    m_rows.resize(kept);
    endResetModel();
}

void CListModel::RemoveAllRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CListModel::RowsChanged(const std::vector<int>& rows)
{
    const int lastColumn = columnCount() - 1;
    // Each run of consecutive rows is one signal: {3, 4, 5, 9} emits rows 3 to 5 and then 9 to 9.
    for (size_t k = 0; k < rows.size();) {
        size_t end = k + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        emit dataChanged(index(rows[k], 0), index(rows[end - 1], lastColumn));
        k = end;
    }
}

void CListModel::Reorder(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order must list every row once. newRow is its inverse, so order [2, 0, 1] gives newRow [1,
    // 2, 0].
    std::vector<int> newRow(order.size());
    std::vector<quintptr> rows(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        newRow[size_t(order[k])] = int(k);
        rows[k] = m_rows[size_t(order[k])];
    }
    m_rows.swap(rows);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(this->index(newRow[size_t(index.row())], index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
