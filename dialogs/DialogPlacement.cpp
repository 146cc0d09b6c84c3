#include "dialogs/DialogPlacement.h"

#include "mainframe/core/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The window manager's frame as it announces it; none before it has framed the
// window. Read from the window itself: while the frame comes, the widget's own
// geometry and frame geometry may pass through sizes that do not match.
QMargins FrameMargins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

bool IsFramed(const QWidget& window)
{
    return !FrameMargins(window).isNull();
}

} // namespace

CDialogPlacement::CDialogPlacement(QWidget* dialog) : QObject(dialog), m_dialog(dialog)
{
    dialog->installEventFilter(this);
}

bool CDialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dialog)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && !event->spontaneous()) {
        m_size = m_dialog->size();
        Place();
        m_bFramePending = !IsFramed(*m_dialog);
    } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) && m_bFramePending
               && m_dialog->isVisible() && IsFramed(*m_dialog)) {
        m_bFramePending = false;
        Place();
    }
    return false;
}

void CDialogPlacement::Place()
{
    const QWidget* owner = m_dialog->parentWidget() ? m_dialog->parentWidget()->window() : nullptr;
    const bool ownerShown = owner && owner->isVisible();
    QScreen* screen = ownerShown ? owner->screen() : m_dialog->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // Before the window manager has framed the dialog, the owner's frame is the best guess of its own.
    const QMargins frame = IsFramed(*m_dialog) ? FrameMargins(*m_dialog)
                           : ownerShown       ? FrameMargins(*owner)
                                              : QMargins();
    const QRect ownerFrame = ownerShown ? owner->geometry().marginsAdded(FrameMargins(*owner)) : area;
    const QRect placed = CentreOnOwner(m_size, frame, ownerFrame, area);
    if (placed != m_dialog->geometry())
        m_dialog->setGeometry(placed);
}
