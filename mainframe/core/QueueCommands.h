#pragma once

class CDownloadItem;

// What a window other than the main window asks of the queue for one row: the
// properties dialog's start and pause. The main window implements it.
class CQueueCommands
{
public:
    // Starts the item now, or queues it while the running rows fill the limit.
    virtual void StartOrQueue(CDownloadItem* item) = 0;
    // A pause request when the item is busy, out of the queue either way; then
    // the queue's pass.
    virtual void PauseItem(CDownloadItem* item) = 0;

protected:
    ~CQueueCommands() = default;
};
