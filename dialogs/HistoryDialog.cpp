/*
 * Dialog listing the address history grouped under day headings. The constructor sets up a
 * three-column list with Copy and Delete buttons and fills the list once. FillList walks the
 * history slots in order and starts a new heading whenever the date differs from the previous
 * entry's. Each row keeps its history slot under SlotRole, which Copy uses to fetch the text from
 * the history rather than from the row; Delete clears both the list and the history after a
 * confirmation.
 */
#include "dialogs/HistoryDialog.h"

#include "app/History.h"
#include "app/gui/AppIcons.h"
#include "app/gui/ClipboardText.h"
#include "app/gui/Prompts.h"
#include "app/gui/UIFont.h"
#include "app/gui/UiServices.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column
{
    ColumnNumber,
    ColumnTime,
    ColumnAddress,
};
// Starting widths; FillList later replaces the address width.
constexpr int kNumberWidth = 15;
constexpr int kTimeWidth = 50;
constexpr int kAddressWidth = 600;

// In dialog units, turned into pixels with the dialog's font so the size follows the font.
constexpr QSize kDialogUnits(480, 258);

// Drops the time of day so that entries compare by calendar date only.
QDate DateOf(const SYSTEMTIME& time)
{
    return QDate(time.wYear, time.wMonth, time.wDay);
}

QTreeWidgetItem* Heading(QTreeWidget* list, const QDate& date, const QDate& today)
{
    // The long local date; today's heading gets the TextId::Today text added after it.
    QString text = QLocale().toString(date, QLocale::LongFormat);
    if (date == today)
        text += LoadResString(TextId::Today);
    auto* heading = new QTreeWidgetItem(list, {text});
    // Enabled but not selectable, so only address rows can be selected and copied.
    heading->setFlags(Qt::ItemIsEnabled);
    heading->setFirstColumnSpanned(true);
    heading->setExpanded(true);
    return heading;
}

} // namespace

CHistoryDialog::CHistoryDialog(CHistory& history, QWidget* parent)
    : QDialog(parent), m_history(history), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("历史记录"));
    setWindowIcon(AppIcon(IDI_HISTORY));
    resize(DialogUnitsToPixels(kDialogUnits, font()));
    m_list->setObjectName(QStringLiteral("ctl1045"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Time"), QStringLiteral("Address")});
    m_list->setHeaderHidden(true);
    m_list->setSortingEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setUniformRowHeights(true);
    // The day headings span the columns: the address column fills the list, so
    // that a heading has the list's whole width however short the addresses are.
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(ColumnNumber, kNumberWidth);
    m_list->setColumnWidth(ColumnTime, kTimeWidth);
    m_list->setColumnWidth(ColumnAddress, kAddressWidth);

    m_btnCopy = new QPushButton(QStringLiteral("复制地址(&C)"), this);
    m_btnCopy->setObjectName(QStringLiteral("ctl1168"));
    m_btnCopy->setEnabled(false);
    auto* btnDelete = m_btnDelete = new QPushButton(QStringLiteral("删除历史记录(&D)"), this);
    btnDelete->setObjectName(QStringLiteral("ctl1167"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CHistoryDialog::OnSelectionChanged);
    connect(m_btnCopy, &QPushButton::clicked, this, &CHistoryDialog::OnCopyAddress);
    connect(btnDelete, &QPushButton::clicked, this, &CHistoryDialog::OnDeleteHistory);
    FillList();
}

void CHistoryDialog::FillList()
{
    // The wait cursor and the paused painting last for the whole fill; no path returns early, so
    // both are restored at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->setUpdatesEnabled(false);
    const QDate today = DateOf(Ui().nowLocal());
    QTreeWidgetItem* heading = nullptr;
    QDate headingDate;
    for (int slot = 0; slot < m_history.GetSize(); ++slot) {
        const CHistory::CHistoryItem* entry = m_history.GetItem(slot);
        // An empty slot is skipped; the other rows keep their own slot numbers, since each row
        // stores its slot.
        if (!entry)
            continue;
        const SYSTEMTIME& time = entry->GetTime();
        // Only neighbours share a heading: after a clock change one day may head two groups.
        if (!heading || DateOf(time) != headingDate) {
            headingDate = DateOf(time);
            heading = Heading(m_list, headingDate, today);
        }
        auto* row = new QTreeWidgetItem(heading);
        // With headings between rows, the row's position says nothing about its entry, so the slot
        // is stored on the row.
        row->setData(ColumnNumber, SlotRole, slot);
        // Hour and minute, each two digits padded with zero: 9:05 shows as "09:05".
        row->setText(ColumnTime, QStringLiteral("%1:%2").arg(time.wHour, 2, 10, QLatin1Char('0'))
                                     .arg(time.wMinute, 2, 10, QLatin1Char('0')));
        row->setTextAlignment(ColumnTime, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(ColumnAddress, entry->GetText());
        row->setToolTip(ColumnAddress, entry->GetText());
    }
    // The column first fits the widest address, then is widened to at least the width of the text
    // "Address", though the header is hidden.
    m_list->resizeColumnToContents(ColumnAddress);
    const int captionWidth = m_list->fontMetrics().horizontalAdvance(QStringLiteral("Address"));
    m_list->setColumnWidth(ColumnAddress, std::max(m_list->columnWidth(ColumnAddress), captionWidth));
    m_list->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void CHistoryDialog::OnSelectionChanged()
{
    // Headings cannot be selected, so any selection is an address row.
    m_btnCopy->setEnabled(!m_list->selectedItems().isEmpty());
}

void CHistoryDialog::OnCopyAddress()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    QString text;
    // If the history gives no text for that slot, the clipboard is left as it is.
    if (m_history.GetText(selected.front()->data(ColumnNumber, SlotRole).toInt(), &text))
        SetClipboardText(text);
}

void CHistoryDialog::OnDeleteHistory()
{
    // With no headings there is nothing to delete, and no question is asked.
    if (m_list->topLevelItemCount() == 0)
        return;
    if (AppMessageBox(this, TextId::AreYouSure, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    m_list->clear();
    // Removes every entry from slot 0 on, after the list has been emptied.
    m_history.RemoveFrom(0);
    // The selected row went with the clear, so Copy is disabled here.
    m_btnCopy->setEnabled(false);
}
