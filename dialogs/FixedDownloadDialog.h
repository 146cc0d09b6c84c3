#pragma once

#include "dialogs/DownloadDialog.h"

class CQueueCommands;

// The properties dialog of one download: its live status, and its folder (until
// it has been prepared), description and request options to edit. At most one
// per row (CDownloadItem::m_pDialog); the frame refreshes it every tick.
class CFixedDownloadDialog : public CDownloadDialog
{
    Q_OBJECT

public:
    // The image-only buttons' control ids (their object names through ctrlName).
    static constexpr int IDC_START = 1175;
    static constexpr int IDC_PAUSE = 1176;

    // queue: where Start and Pause go; none leaves both buttons without effect.
    CFixedDownloadDialog(CDownloadItem* item, CQueueCommands* queue, QWidget* parent);

    QPushButton* StartButton() const { return m_pStart; }
    QPushButton* PauseButton() const { return m_pPause; }

protected:
    void CreateButtons(QHBoxLayout* row) override;

private:
    void OnOK();
    void OnStart();
    void OnPause();

    CQueueCommands* const m_pQueue;
};
