#pragma once

#include <QScrollArea>

// A dialog's page area: it asks for the room its page asks for, so that the
// page shows whole wherever the screen has that room, and it scrolls the page
// where a small screen or a large scale leaves the dialog less, so that the
// dialog with its buttons stays on the screen.
class CPageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // Takes the page area (a widget whose pages come and go) as its widget.
    CPageScrollArea(QWidget* pages, QWidget* parent);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
