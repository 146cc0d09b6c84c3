#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Places a dialog over its owner once its size is final: its frame centred on
// the owner's frame (on the work area without an owner), then moved, and shrunk
// where it must be, into the work area of the owner's screen. Qt centres a
// dialog by its size at the show and guesses the frame; an X window manager
// frames the window only after it is shown, so the rule runs at every show and
// once more when the frame is known. Made as the dialog's child, it watches the
// dialog's events; a dialog that builds content when shown builds it first.
class CDialogPlacement : public QObject
{
public:
    explicit CDialogPlacement(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QWidget* const m_dialog;
    // The size at the show: while the window manager frames the window, the
    // size Qt reports may pass through others.
    QSize m_size;
    bool m_bFramePending = false;
};
