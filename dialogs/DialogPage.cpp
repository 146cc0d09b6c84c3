/*
 * Gives a dialog page its name, a size hint that honours the template size, and a two-step
 * creation: controls first, then OnInitDialog. The validation helpers show a message box and then
 * return false through FocusControl, so a SaveData can stop at the first refused control.
 */
#include "dialogs/DialogPage.h"

#include "app/gui/Prompts.h"
#include "app/gui/UIFont.h"
#include "platform/MessageFormat.h"
#include "platform/StringTable.h"

CDialogPage::CDialogPage(int templateId, const QSize& templateUnits)
    : m_nTemplateId(templateId), m_templateUnits(templateUnits)
{
    setObjectName(QStringLiteral("page") + QString::number(templateId));
}

QSize CDialogPage::sizeHint() const
{
    // Takes the largest of the layout's hint, its minimum hint and the template size converted at
    // the page's font.
    return QWidget::sizeHint().expandedTo(QWidget::minimumSizeHint()).expandedTo(
        DialogUnitsToPixels(m_templateUnits, font()));
}

bool CDialogPage::CreatePage(QWidget* parent)
{
    setParent(parent);
    // Hidden and disabled until its host shows it.
    hide();
    setEnabled(false);
    // The controls exist before m_bCreated is set, and OnInitDialog runs last so it can fill them;
    // its result is not checked, and creation always reports true.
    CreateControls();
    m_bCreated = true;
    OnInitDialog();
    return true;
}

bool CDialogPage::FocusControl(QWidget* control)
{
    PostFocus(control);
    m_hWndFocusControl = control;
    // Returns false so that a failed check can end with return FocusControl(control).
    return false;
}

bool CDialogPage::CheckTextLength(QWidget* control, qsizetype limit)
{
    // Counts QString units, so a character outside the basic plane counts as two.
    if (ControlText(control).size() <= limit)
        return true;
    AppMessageBox(window(), FormatString(LoadResString(TextId::TextTooLong), uint32_t(limit)), MB_OK | MB_ICONWARNING);
    return FocusControl(control);
}

bool CDialogPage::GetDlgItemIntChecked(QWidget* control, int minimum, int maximum, int* value, bool isSigned)
{
    const std::optional<int64_t> read = ReadDlgItemInt(control, isSigned);
    if (read) {
        // Unsigned ranges compare as uint32: a minimum of 0 and a maximum of -1 allow
        // 0..4294967295.
        const bool inRange = isSigned ? minimum <= *read && *read <= maximum
                                      : uint32_t(minimum) <= uint64_t(*read) && uint64_t(*read) <= uint32_t(maximum);
        if (inRange) {
            *value = int(*read);
            return true;
        }
    }
    // An unreadable number and an out-of-range one give the same message.
    const QString text =
        isSigned ? FormatString(LoadResString(TextId::RangeSigned), minimum, maximum)
                 : FormatString(LoadResString(TextId::RangeUnsigned), uint32_t(minimum), uint32_t(maximum));
    AppMessageBox(window(), text, MB_OK | MB_ICONERROR);
    return FocusControl(control);
}
