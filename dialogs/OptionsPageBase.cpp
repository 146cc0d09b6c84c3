/*
 * Gives every options page its shared plumbing. A page keeps its dialog and reads and writes the
 * dialog's settings copy through Settings. It builds its controls with factories that parent them
 * to the page and name them by id through ctrlName. The static helpers convert between control
 * text or check state and the stored numbers, so each page's load and save code stays a short list
 * of calls.
 */
#include "dialogs/OptionsPageBase.h"

#include "dialogs/DialogControls.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/UpDownCtrl.h"
#include "dialogs/WrapLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <algorithm>

namespace {

// Every page fills the dialog's page area: 341 x 235 dialog units.
constexpr QSize kPageUnits(341, 235);

} // namespace

COptionsPageBase::COptionsPageBase(int templateId, COptionsDialog* dialog, bool hasDefaults)
    : CDialogPage(templateId, kPageUnits), m_bHasDefaults(hasDefaults), m_pOptionsDialog(dialog)
{
}

CAppSettings& COptionsPageBase::Settings() const
{
    return m_pOptionsDialog->m_settings;
}

void COptionsPageBase::CopyDefaults(std::initializer_list<SettingField> fields) const
{
    CAppSettings& settings = Settings();
    for (const SettingField& field : fields)
        std::visit([&](auto member) { settings.*member = g_defaultSettings.*member; }, field);
}

QCheckBox* COptionsPageBase::MakeCheck(int id, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    check->setObjectName(ctrlName(id));
    return check;
}

QCheckBox* COptionsPageBase::AddCheck(QLayout* layout, int id, const QString& text)
{
    QCheckBox* check = MakeCheck(id, text);
    layout->addWidget(check);
    return check;
}

QLineEdit* COptionsPageBase::MakeNumberEdit(int id, Qt::Alignment alignment)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(ctrlName(id));
    edit->setAlignment(alignment);
    AcceptDigitsOnly(edit);
    return edit;
}

COptionsPageBase::SpinEdit COptionsPageBase::MakeSpinEdit(int editId, int spinId, int minimum, int maximum,
                                                          Qt::Alignment alignment)
{
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    // The edit and the up-down share a box with no margins and no spacing, so they sit flush and
    // the caller places them as one widget.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLineEdit* edit = MakeNumberEdit(editId, alignment);
    layout->addWidget(edit);
    // The up-down is attached to the edit, and SetRange sets the bounds that its steps keep to.
    auto* spin = new CUpDownCtrl(edit, box);
    spin->setObjectName(ctrlName(spinId));
    spin->SetRange(minimum, maximum);
    layout->addWidget(spin);
    return {box, edit, spin};
}

QComboBox* COptionsPageBase::MakeDropList(int id, const QStringList& entries)
{
    auto* list = new QComboBox(this);
    list->setObjectName(ctrlName(id));
    list->addItems(entries);
    list->setCurrentIndex(-1); // Qt selects the first entry by itself
    return list;
}

QLabel* COptionsPageBase::MakeNote(const QString& text)
{
    constexpr int kNoteId = 1114;
    auto* note = new CWrapLabel(text, this);
    note->setObjectName(ctrlName(kNoteId));
    // Reads the dialog's single note font, so notes on every page look the same.
    note->setFont(m_pOptionsDialog->m_fontNote);
    return note;
}

void COptionsPageBase::SelectPrefix(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchStartsWith);
    if (index >= 0)
        list->setCurrentIndex(index);
}

QLabel* COptionsPageBase::MakeLabel(const QString& text, QWidget* buddy)
{
    // The label is parented to the buddy's parent at the time of the call, so it lands in the same
    // widget as the control it names.
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

void COptionsPageBase::LoadCheck(QCheckBox* check, int32_t value)
{
    check->setChecked(value != 0);
}

int32_t COptionsPageBase::CheckValue(const QCheckBox* check)
{
    return check->isChecked() ? 1 : 0;
}

void COptionsPageBase::SetNumber(QLineEdit* edit, int64_t value)
{
    edit->setText(QString::number(value));
}

uint32_t COptionsPageBase::PlainNumber(const QWidget* control)
{
    // Text that ReadDlgItemInt cannot read gives 0; whatever it does read is cast to unsigned 32
    // bits.
    return uint32_t(ReadDlgItemInt(control, false).value_or(0));
}

bool COptionsPageBase::BoundedNumber(QLineEdit* edit, int minimum, int maximum, int32_t* value)
{
    return GetDlgItemIntChecked(edit, minimum, maximum, value, false);
}

int NumberListIndex(int64_t value, int first, int step, int count)
{
    // Example: first 1, step 2 and count 4 describe the list 1, 3, 5, 7. A value of 6 gives (6 -
    // 1) / 2 = 2, the entry 5; a value of 100 gives 49, which is capped to 3; a value of 0 gives
    // -1.
    if (value < first)
        return -1;
    return int(std::min<int64_t>((value - first) / step, count - 1));
}
