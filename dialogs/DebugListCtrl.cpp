/*
 * Builds the inspector's flat three-column list and fills it one cell per call: each Add call
 * formats its value, and AddText then either continues the last row or starts a new one, depending
 * on m_nColumn. The indent stored on a row's first cell is read back by the delegate whenever that
 * cell is painted. FitColumns measures the finished rows to widen the value and description
 * columns.
 */
#include "dialogs/DebugListCtrl.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace {

enum Column
{
    ColumnProperty,
    ColumnValue,
    ColumnDescription,
};
constexpr int kPropertyWidth = 180;
constexpr int kValueWidth = 140;
constexpr int kDescriptionWidth = 240;
constexpr int kRowIconSide = 16;

// Draws the first column shifted right by the row's indent.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        if (index.column() == ColumnProperty)
            shifted.rect.setLeft(option.rect.left() + Indent(index) * CDebugListCtrl::kIndentPixels);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

private:
    // A row made with no indent carries no IndentRole data, which reads as 0; the clamp also keeps
    // a negative value from shifting the cell left.
    static int Indent(const QModelIndex& index) { return std::max(index.data(CDebugListCtrl::IndentRole).toInt(), 0); }
};

QString Hex(uint64_t value, int digits)
{
    // Pads to the given number of digits but never cuts: Hex(255, 8) gives "0x000000FF".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

CDebugListCtrl::CDebugListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ctl100"));
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Description")});
    setColumnWidth(ColumnProperty, kPropertyWidth);
    setColumnWidth(ColumnValue, kValueWidth);
    setColumnWidth(ColumnDescription, kDescriptionWidth);
    header()->setSectionsClickable(false);
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(kRowIconSide, kRowIconSide));
    setUniformRowHeights(true);
    // The delegate is the list's child and is deleted with it.
    setItemDelegate(new IndentDelegate(this));
}

CDebugListCtrl& CDebugListCtrl::AddText(const QString& text)
{
    QTreeWidgetItem* row = nullptr;
    // The last row is continued only while a next column exists. After a row's three cells
    // m_nColumn is 3, so the fourth call starts a new row; with no rows yet, a left-over m_nColumn
    // also starts one.
    if (m_nColumn > 0 && m_nColumn < columnCount() && topLevelItemCount() > 0) {
        row = topLevelItem(topLevelItemCount() - 1);
    } else {
        m_nColumn = 0;
        row = new QTreeWidgetItem(this);
        if (m_nIndent >= 0)
            row->setData(ColumnProperty, IndentRole, m_nIndent);
    }
    row->setText(m_nColumn, text);
    row->setToolTip(m_nColumn, text); // for a cell too narrow for its text
    ++m_nColumn;
    return *this;
}

CDebugListCtrl& CDebugListCtrl::AddInt(int32_t value)
{
    return AddText(QString::number(value));
}

CDebugListCtrl& CDebugListCtrl::AddUInt(uint32_t value)
{
    return AddText(Hex(value, 8));
}

CDebugListCtrl& CDebugListCtrl::AddUInt64(uint64_t value)
{
    return AddText(Hex(value, 16));
}

void CDebugListCtrl::FitColumns()
{
    for (const auto& [column, initialWidth] : {std::pair(ColumnValue, kValueWidth),
                                               std::pair(ColumnDescription, kDescriptionWidth)}) {
        // Starting from the initial width keeps a column from narrowing when every cell is short;
        // the Property column is not measured.
        int widest = initialWidth;
        for (int row = 0; row < topLevelItemCount(); ++row)
            widest = std::max(widest, sizeHintForIndex(indexFromItem(topLevelItem(row), column)).width());
        setColumnWidth(column, widest);
    }
}

void CDebugListCtrl::DeleteAllItems()
{
    clear();
    // m_nIndent is left as it was, so the next rows keep the caller's indent.
    m_nColumn = 0;
}
