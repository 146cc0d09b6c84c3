#pragma once

#include "mainframe/ListCtrlEx.h"
#include "mainframe/core/DownloadList.h"

#include <cstdint>
#include <vector>

class CCommandTable;
class CDownloadItem;
class CDownloadsDelegate;
class CHttpDownloader;
class QMenu;
struct CmdUI;

// The main window's view of the downloads list: one row per row of the list,
// in its order, with 17 columns made from the live download at every repaint,
// the completed column's progress bar, state colours and icons, and the context
// menus of the rows, the empty area and the header. It repaints what the list
// tells it changed, gives the list its selection and takes the user's sorts and
// moves to it; it reads the downloads and never changes them.
class CDownloadsView : public CListCtrlEx, private CDownloadList::Observer
{
    Q_OBJECT

public:
    // Column ids; the column commands are ID_VIEW_COLUMN_FIRST + id.
    enum DownloadColumn
    {
        ColumnFileName = 0,
        ColumnUrl = 1,
        ColumnStatus = 2,
        ColumnCompleted = 3,
        ColumnSize = 4,
        ColumnDownloaded = 5,
        ColumnTransferRate = 6,
        ColumnTransferSize = 7,
        ColumnResume = 8,
        ColumnElapsed = 9,
        ColumnRemaining = 10,
        ColumnSections = 11,
        ColumnConnection = 12,
        ColumnDescription = 13,
        ColumnLocation = 14,
        ColumnAdded = 15,
        ColumnError = 16,
    };
    static constexpr int kColumnCount = 17;

    // Item data roles beyond Qt's own. The bar of the completed column has a
    // mode of its own: in FileAllocating it shows the allocation, while the
    // cell text shows the bytes done.
    enum Role
    {
        StateImageRole = Qt::UserRole + 1, // int, the state image index (-1: none)
        BarModeRole,                       // BarMode
        BarPercentRole,                    // float
        BarColorRole,                      // QColor
    };
    enum BarMode
    {
        BarNone,
        BarPercent,
        BarMarquee, // the moving block of a size not known yet
    };

    // Shows the list's rows and the 17 columns at their defaults, and registers
    // the view's commands (columns, fit, reset, grid lines). The list outlives
    // the view.
    CDownloadsView(CDownloadList& list, CCommandTable& commands, QWidget* parent = nullptr);
    ~CDownloadsView() override;

    // The refresh tick's step of the moving block, whose rows the list tells
    // of as changed.
    void AdvanceMarquee() { ++m_nMarqueeTick; }

    void OnToggleColumn(int command);
    void OnUpdateToggleColumn(int command, CmdUI& ui) const;
    void OnResetColumns();
    void OnToggleGrid();
    // A header click: asks whether to sort (unless told not to ask again), then
    // sorts when the stored answer is Yes.
    void OnColumnClick(int columnId);

    int32_t m_nMarqueeTick = 0;

protected:
    QVariant GetCellData(quintptr item, int columnId, int role) const override;
    SortKey GetSortKey(quintptr item, int columnId) const override;
    void GetColumnInfo(int columnId, QString& title, int& format, int& width) const override;
    bool CanHideColumn(int columnId) const override;
    void OnItemsReordered(const std::vector<int>& order) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The faint logo while the list is empty.
    void paintEvent(QPaintEvent* event) override;

private:
    void RegisterCommands(CCommandTable& commands);
    void CreateMenus(CCommandTable& commands);
    void ApplyGridLines();
    QString CellText(const CDownloadItem& item, int columnId) const;
    QVariant CellForeground(const CHttpDownloader& download, int columnId) const;
    QVariant BarData(const CHttpDownloader& download, int role) const;
    // The row a menu opened from the keyboard is for: the focused row when it is
    // selected, else the last selected row; -1 without a selection.
    int KeyboardMenuRow() const;
    // The lower-left corner, one pixel down, of the row's bounds on show, on the screen.
    QPoint BelowRow(int row) const;
    void OnRowsAppended(int first, int last) override;
    void OnRowsRemoved(const std::vector<int>& rows) override;
    void OnRowsChanged(const std::vector<int>& rows) override;

    CDownloadList& m_list;
    CDownloadsDelegate* m_delegate;
    QMenu* m_menuHeader;  // 348
    QMenu* m_menuItem;    // 332
    QMenu* m_menuEmpty;   // 439
    QAction* m_actionDebugSeparator;
    QAction* m_actionDebug;
};
