#pragma once

#include <cstdint>

class CDownloadItem;
class QWidget;

enum DownloadDialogType : int32_t
{
    DialogTypeAdd = 0,
    DialogTypeFixed = 1,
    DialogTypeGroup = 2,
};

// What a download page needs of the dialog that shows it, so that a page never
// includes its dialog: the dialog's type (which fixes the order of its tabs),
// its download, a way to bring a tab forward and the window to warn over.
class CDownloadPageHost
{
public:
    virtual DownloadDialogType Type() const = 0;
    // The download of a properties dialog; null in the add and group dialogs.
    virtual CDownloadItem* Item() const = 0;
    // Brings the tab of that index forward, showing its page.
    virtual void ShowTab(int index) = 0;
    virtual QWidget* DialogWidget() = 0;

protected:
    ~CDownloadPageHost() = default;
};
