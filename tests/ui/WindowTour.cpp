/*
 * Shows each dialog of the program, and the main window, so that Visit can look at them once their
 * layouts are in place. TourStops lists named stops, and each one builds a window in the state it
 * needs, then calls Show or ShowTabs. Show displays the window, waits until it is exposed, runs
 * events until no geometry changes, then passes the window to Visit. Frame creates one main frame
 * on first use and shares it across the stops of a tour; the destructor deletes it. PartlyDone
 * adds a paused, half-finished download to that frame.
 */
#include "WindowTour.h"

#include "app/History.h"
#include "app/VandrelCore.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/AddDownloadDialog.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/ChecksumDialog.h"
#include "dialogs/DebugDialog.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FixedDownloadDialog.h"
#include "dialogs/GroupDownloadDialog.h"
#include "dialogs/HistoryDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/OptionsPageBase.h"
#include "dialogs/TabSheet.h"
#include "dialogs/TermsOfUseDialog.h"
#include "dialogs/TreeSheet.h"
#include "engine/HttpDownloader.h"
#include "engine/Section.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TerminateDialog.h"
#include "mainframe/ToolBarCtrlEx.h"
#include "mainframe/ToolBarCustomizeDialog.h"
#include "mainframe/core/DownloadItem.h"
#include "support/DownloadBuilder.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <ostream>

namespace {

// findChildren searches all descendants, so two snapshots are equal only when no widget at any
// depth has moved or been resized.
QList<QRect> Geometries(const QWidget& window)
{
    QList<QRect> geometries = {window.geometry()};
    for (const QWidget* widget : window.findChildren<QWidget*>())
        geometries << widget->geometry();
    return geometries;
}

// Runs the events until the layouts have placed everything: a change of size
// travels one parent further per round, and a round may move nothing.
void Settle(const QWidget& window)
{
    constexpr int kQuietRounds = 3;
    constexpr int kMostRounds = 30;
    int quiet = 0;
    // A round that changes anything resets the count. For example, if geometries change in rounds
    // 1 and 2, the loop stops after round 5. If the layouts never become still, it gives up after
    // 30 rounds.
    for (int round = 0; round < kMostRounds && quiet < kQuietRounds; ++round) {
        const QList<QRect> before = Geometries(window);
        QApplication::processEvents();
        quiet = Geometries(window) == before ? quiet + 1 : 0;
    }
}

void ShowOptions(WindowTour& tour)
{
    COptionsDialog dialog(OptionsPageGeneral, nullptr);
    dialog.m_settings = AppCore().m_settings;
    tour.Show(dialog, QStringLiteral("options"));
    auto* tree = dialog.Tree();
    // Pages are shown in page-index order, not tree order, by searching the whole tree for each
    // page's item. A page that has no item is never shown.
    for (int page = 0; page < kOptionsPageCount; ++page) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (CTreeSheet::PageOf(*it) == dialog.Page(page)) {
                tree->setCurrentItem(*it);
                tour.Show(dialog, QStringLiteral("options › ") + (*it)->text(0));
            }
        }
    }
}

// A dialog that needs nothing but itself.
template <typename Dialog> void ShowOnItsOwn(WindowTour& tour)
{
    Dialog dialog(nullptr);
    // Dialog needs a meta-object and a constructor that takes only the parent.
    tour.Show(dialog, QString::fromLatin1(Dialog::staticMetaObject.className()));
}

} // namespace

WindowTour::~WindowTour()
{
    delete m_frame;
}

void WindowTour::Show(QWidget& window, const QString& where)
{
    // A window that is already visible, such as the frame, or the options dialog between pages, is
    // not shown again. A failed wait for exposure is recorded, and the tour still goes on.
    if (!window.isVisible()) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << where.toStdString();
    }
    Settle(window);
    Visit(window, where);
}

void WindowTour::ShowTabs(CDownloadDialog& dialog, const QString& name)
{
    // Create runs before the tab widget is read, because the loop depends on its count and tab
    // texts.
    dialog.Create();
    for (int tab = 0; tab < dialog.Tabs()->count(); ++tab) {
        dialog.Tabs()->setCurrentIndex(tab);
        Show(dialog, name + QStringLiteral(" › ") + dialog.Tabs()->tabText(tab));
    }
}

CMainFrame& WindowTour::Frame()
{
    if (!m_frame) {
        m_frame = new CMainFrame;
        m_frame->Create();
    }
    return *m_frame;
}

CDownloadItem& WindowTour::PartlyDone()
{
    // Uses Frame(), so the row lands in the shared main frame and creates that frame if needed.
    CDownloadItem* item = AddRow(Frame(), false);
    CHttpDownloader& download = *item->m_pDownloader;
    // Each section is 1000 MiB (1048576000 bytes), so the file is 8000 MiB.
    constexpr uint64_t kSectionBytes = 1000ull * 1024 * 1024;
    DownloadBuilder(download).SetState(Paused).SetGotFileSize(1).SetAcceptRanges(1).SetFileSize(8 * kSectionBytes);
    for (int index = 0; index < 8; ++index) {
        auto section = std::make_unique<CSection>();
        section->m_nIndex = index;
        section->m_nRangeStartInitial = index * kSectionBytes;
        section->m_nRangeEnd = (index + 1) * kSectionBytes - 1;
        // Section 0 starts one whole section further on, just past its end, so it is complete.
        // Every other section has done a third: for index 1, the start is 1048576000 + 349525333.
        section->m_nRangeStart = section->m_nRangeStartInitial + (index == 0 ? kSectionBytes : kSectionBytes / 3);
        // Odd sections are marked working and even ones idle, so both states appear.
        section->m_bIsWorking = index % 2;
        section->m_nLastStatus = WaitingForNextAttempt;
        section->m_nTransferRate = 1023 * 1024;
        section->m_nTransferSize = 1023 * 1024;
        download.AppendSection(std::move(section));
    }
    return *item;
}

QString WidgetPath(const QWidget* widget, const QWidget* window)
{
    QStringList names;
    // Stops before window, so the window's own name is not included. If widget is window, the
    // result is empty. An unnamed widget contributes its class name.
    for (const QWidget* at = widget; at && at != window; at = at->parentWidget())
        names.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->objectName());
    return names.join(u'/');
}

// gtest calls this overload to print a stop, so a parameterised test shows the stop's name.
void PrintTo(const TourStop& stop, std::ostream* out)
{
    *out << stop.name;
}

const std::vector<TourStop>& TourStops()
{
    // Built once, on the first call. Entries that need no extra state point straight at the helper
    // functions above.
    static const std::vector<TourStop> stops = {
        {"Add",
         [](WindowTour& tour) {
             CAddDownloadDialog dialog(nullptr);
             tour.ShowTabs(dialog, QStringLiteral("add"));
         }},
        {"GroupAdd",
         [](WindowTour& tour) {
             CAddDownloadDialog dialog(nullptr);
             // The group flag and URL are set before ShowTabs calls Create, so the dialog is
             // created with them.
             dialog.m_pAddGeneralPage->m_bGroup = true;
             dialog.m_pAddGeneralPage->m_strUrl = QStringLiteral("http://example.com/file$$$.zip");
             tour.ShowTabs(dialog, QStringLiteral("group add"));
         }},
        {"Properties",
         [](WindowTour& tour) {
             CDownloadItem& item = tour.PartlyDone();
             CFixedDownloadDialog dialog(&item, nullptr, nullptr);
             tour.ShowTabs(dialog, QStringLiteral("properties"));
         }},
        {"GroupProperties",
         [](WindowTour& tour) {
             CGroupDownloadDialog dialog(nullptr);
             tour.ShowTabs(dialog, QStringLiteral("group properties"));
         }},
        {"Options", ShowOptions},
        {"Checksum", ShowOnItsOwn<CChecksumDialog>},
        {"History",
         [](WindowTour& tour) {
             CHistory history;
             history.SetCapacity(10);
             history.Add(QStringLiteral("http://example.com/a/rather/long/path/to/some/file.zip"), true);
             CHistoryDialog dialog(history, nullptr);
             tour.Show(dialog, QStringLiteral("history"));
         }},
        {"Inspector",
         [](WindowTour& tour) {
             CDownloadItem& item = tour.PartlyDone();
             CDebugDialog dialog(item.m_nId, *tour.Frame().List(), nullptr);
             tour.Show(dialog, QStringLiteral("inspector"));
         }},
        {"About", ShowOnItsOwn<CAboutDialog>},
        {"TermsOfUse", ShowOnItsOwn<CTermsOfUseDialog>},
        {"ToolBarCustomisation",
         [](WindowTour& tour) {
             const CToolBarCtrlEx& bar = *tour.Frame().ToolBar();
             CToolBarCustomizeDialog dialog(bar.Buttons(), &bar.DefaultButtons(), ShowTextLabels, nullptr);
             tour.Show(dialog, QStringLiteral("tool-bar customisation"));
         }},
        {"MainWindow",
         [](WindowTour& tour) {
             CAppSettings& settings = AppCore().m_settings;
             // The settings are changed and the item scheduled before OnUpdateStatusPanes runs, so
             // the status panes show the schedule when the window is first visited.
             SettingStore(settings.SchedulerOn, 1);
             SettingStore(settings.ScheduleAllItems, 0);
             tour.PartlyDone().SetScheduled(true);
             tour.Frame().OnUpdateStatusPanes();
             tour.Show(tour.Frame(), QStringLiteral("main window"));
         }},
        {"WaitPanel",
         [](WindowTour& tour) {
             // The frame is the panel's parent, so the panel is placed over the main window.
             CTerminateDialog panel(&tour.Frame());
             tour.Show(panel, QStringLiteral("wait panel"));
         }},
    };
    return stops;
}
