#include "dialogs/PageScrollArea.h"

#include <QEvent>

CPageScrollArea::CPageScrollArea(QWidget* pages, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The Tab chain runs through the page's controls, not through the area.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(pages);
}

QSize CPageScrollArea::sizeHint() const
{
    // QScrollArea's own hint is capped at a few dozen lines and kept from the first page.
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

bool CPageScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // A page added or shown changes what the area asks for.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
