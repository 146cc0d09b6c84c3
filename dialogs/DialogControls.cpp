/*
 * Small helpers shared by the dialogs: the object name for a control id, deferred and
 * first-control focusing, a digits-only input filter, and reading a control's text as a number.
 * ReadDlgItemInt reads through ControlText, so it accepts exactly the control types ControlText
 * knows.
 */
#include "dialogs/DialogControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

QString ctrlName(int id)
{
    // ctrlName(1002) gives "id1002".
    return QStringLiteral("id") + QString::number(id);
}

void PostFocus(QWidget* control)
{
    if (!control)
        return;
    // The control is the timer's context object, so a control destroyed before the event loop runs
    // again drops the call.
    QTimer::singleShot(0, control, [control] { control->setFocus(Qt::TabFocusReason); });
}

void FocusFirstControl(QWidget* container)
{
    QWidget* remembered = container->focusWidget();
    if (remembered && remembered != container && container->isAncestorOf(remembered)
        && remembered->isEnabledTo(container) && remembered->isVisibleTo(container)) {
        remembered->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Walks the focus chain from the container until it comes round to the container again,
    // skipping widgets outside it and those without Tab focus.
    for (QWidget* widget = container->nextInFocusChain(); widget && widget != container;
         widget = widget->nextInFocusChain()) {
        if (container->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isEnabledTo(container) && widget->isVisibleTo(container)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void AcceptDigitsOnly(QLineEdit* edit)
{
    // The validator is the edit's child and goes with it; the "*" lets the text be empty.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

QString ControlText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    // Any other widget reads as empty text, which ReadDlgItemInt then refuses.
    return {};
}

std::optional<int64_t> ReadDlgItemInt(const QWidget* control, bool isSigned)
{
    if (!control)
        return std::nullopt;
    const QString text = ControlText(control);
    bool ok = false;
    // The unsigned parse refuses "-5"; "4294967295" passes as unsigned but is refused as signed.
    const int64_t value = isSigned ? int64_t(text.toInt(&ok)) : int64_t(text.toUInt(&ok));
    if (!ok)
        return std::nullopt;
    return value;
}
