#include "app/gui/HistoryComboBox.h"

#include "app/History.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace {

// Wide enough for a short address or folder; longer ones scroll in the box.
constexpr int kBoxCharacters = 24;

} // namespace

QComboBox* MakeEditableComboBox(QWidget* parent)
{
    auto* comboBox = new QComboBox(parent);
    comboBox->setEditable(true);
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer completes inline, puts in the box each entry the list's
    // cursor passes, and lets Enter take an entry that differs only in case; this
    // one only offers the entries.
    comboBox->setCompleter(nullptr);
    QLineEdit* edit = comboBox->lineEdit();
    auto* suggestions = new QCompleter(comboBox->model(), edit);
    suggestions->setWidget(edit);
    suggestions->setCompletionMode(QCompleter::PopupCompletion);
    QObject::connect(edit, &QLineEdit::textEdited, suggestions, [suggestions](const QString& text) {
        suggestions->setCompletionPrefix(text);
        if (text.isEmpty())
            suggestions->popup()->hide();
        else
            suggestions->complete();
    });
    QObject::connect(suggestions, qOverload<const QString&>(&QCompleter::activated), comboBox,
                     [comboBox](const QString& text) {
                         // Chosen as if from the box's own list.
                         const int index = comboBox->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
                         comboBox->setCurrentIndex(index);
                         emit comboBox->activated(index);
                     });
    return comboBox;
}

void FillComboBox(const CHistory& history, QComboBox* comboBox)
{
    // Sized to its entries, one long address would widen the whole dialog.
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboBox->setMinimumContentsLength(kBoxCharacters);
    for (int slot = 0; const CHistory::CHistoryItem* item = history.GetItem(slot); ++slot) {
        if (!item->GetText().isEmpty())
            comboBox->addItem(item->GetText());
    }
}
