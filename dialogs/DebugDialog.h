#pragma once

#include <QDialog>

#include <cstdint>

class CDebugListCtrl;
class CDownloadItem;
class CDownloadList;
class CHttpDownloader;
class CSection;
class QPushButton;

// The developer-mode inspector: a modeless window listing every field of one
// row's item, download, error record and sections, rebuilt on Refresh. It keeps
// the row's id, never its pointer, and finds the row again at every fill, so a
// deleted row leaves an empty list. It deletes itself when closed and never
// changes the download. The list outlives it.
class CDebugDialog : public QDialog
{
    Q_OBJECT

public:
    CDebugDialog(uint64_t itemId, const CDownloadList& downloads, QWidget* parent);

    void FillList();
    CDebugListCtrl* List() const { return m_list; }
    QPushButton* RefreshButton() const { return m_btnRefresh; }

private:
    // As wide as every column needs, up to the screen's width; the list scrolls
    // to the rest.
    void FitWidthToColumns();
    void AddItemRows(const CDownloadItem& item);
    void AddDownloadRows(const CHttpDownloader& download);
    void AddErrorRows(const CHttpDownloader& download);
    void AddSectionRows(const CSection& section);
    // A new row with the property's name; the caller chains its value and description.
    CDebugListCtrl& Row(const char* property);

    const uint64_t m_nItemId;
    const CDownloadList& m_downloads;
    CDebugListCtrl* m_list;
    QPushButton* m_btnRefresh = nullptr;
};
