/*
 * Drives CDownloadsView over a CDownloadList of live downloads. It covers what each cell and
 * custom role yields, the state colours and images, and the bar painted in the completed column.
 * It also covers repaint scheduling, sorting, the total speed and the context menus. Each test
 * adds CDownloadItems with Add(), shapes their downloaders through DownloadBuilder, AddSection and
 * SetSize, then reads the model or grabs the painted viewport. Tests that sample pixels or record
 * paints call Show() first so the view is exposed at its 900×300 size, and the fixture puts back
 * the shared grid and developer-mode settings afterwards.
 */
#include "mainframe/DownloadsView.h"

#include "app/VandrelCore.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/StateColors.h"
#include "support/DownloadBuilder.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPaintEvent>
#include <QTest>

#include <array>
#include <functional>
#include <memory>

namespace {

// Time values count 100-nanosecond ticks, ten million to a second.
constexpr uint64_t kTicksPerSecond = 10'000'000;

class DownloadsViewTest : public testing::Test
{
protected:
    DownloadsViewTest() : settings(AppCore().m_settings), savedGrid(settings.DownloadsViewGrid),
                          savedDeveloperMode(settings.DeveloperMode), view(list, commands)
    {
        // The fixed size keeps pixel positions the same across runs and lets the later rows of a
        // 40-row list start out of sight.
        view.resize(900, 300);
    }
    ~DownloadsViewTest() override
    {
        settings.DownloadsViewGrid = savedGrid;
        settings.DeveloperMode = savedDeveloperMode;
    }

    CDownloadItem* Add(int32_t state = NeedToPrepare, const QString& folder = QStringLiteral("/downloads"),
                       const QString& url = QStringLiteral("http://h/a"))
    {
        // Each item gets its own downloader with the given URL and folder, is put in the given
        // state and is appended to the list, so the n-th Add() is row n until the list is sorted.
        auto* item = new CDownloadItem;
        item->m_pDownloader = new CHttpDownloader(url, folder, item);
        DownloadBuilder(*item->m_pDownloader).SetState(state);
        list.AddItem(item);
        return item;
    }
    static CHttpDownloader& Download(CDownloadItem* item) { return *item->m_pDownloader; }
    static void SetSize(CDownloadItem* item, uint64_t size)
    {
        DownloadBuilder(Download(item)).SetKnownSize(size);
    }
    // Every section starts at byte 1000, with both its current start and its end at 1000 + done,
    // so it counts done bytes received; working and rate decide whether it adds to the speed.
    static CSection& AddSection(CDownloadItem* item, uint64_t done, bool working = false, uint32_t rate = 0)
    {
        auto section = std::make_unique<CSection>();
        section->m_nRangeStartInitial = 1000;
        section->m_nRangeStart = 1000 + done;
        section->m_nRangeEnd = 1000 + done;
        section->m_bIsWorking = working;
        section->m_nTransferRate = rate;
        CSection& added = *section;
        Download(item).AppendSection(std::move(section));
        return added;
    }
    QVariant Data(int row, int column, int role = Qt::DisplayRole) const
    {
        return view.model()->index(row, column).data(role);
    }
    QString Cell(int row, int column) const { return Data(row, column).toString(); }
    QColor Foreground(int row, int column) const { return Data(row, column, Qt::ForegroundRole).value<QColor>(); }
    QColor Grey() const { return view.palette().color(QPalette::Disabled, QPalette::Text); }
    void Show()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // The colours along the middle of row 0's completed-column bar, from its
    // left edge, after one repaint.
    std::vector<QRgb> BarPixels()
    {
        // The completed column is fixed at 100 pixels so bar positions are the same in every test;
        // x0 is its left edge in the viewport.
        view.header()->resizeSection(CDownloadsView::ColumnCompleted, 100);
        const int x0 = view.header()->sectionViewportPosition(CDownloadsView::ColumnCompleted);
        const int y = view.visualRect(view.model()->index(0, CDownloadsView::ColumnCompleted)).center().y();
        const QImage image = view.viewport()->grab().toImage();
        std::vector<QRgb> pixels;
        for (int x = x0; x < x0 + 100; ++x)
            pixels.push_back(image.pixel(x, y) | 0xFF000000);
        return pixels;
    }

    CAppSettings& settings;
    const int32_t savedGrid;
    const int32_t savedDeveloperMode;
    CDownloadList list; // outlives the view
    CCommandTable commands;
    CDownloadsView view;
};

TEST_F(DownloadsViewTest, CellsShowTheLiveDownload)
{
    struct Case
    {
        std::function<void(CDownloadItem*)> make;
        int column;
        const char* text;
    };
    // state() and the other makers return a function that shapes the one freshly added item of a
    // case.
    auto state = [](int32_t s) { return [s](CDownloadItem* item) { DownloadBuilder(Download(item)).SetState(s); }; };
    auto transferring = [](uint64_t done) {
        return [done](CDownloadItem* item) {
            DownloadBuilder(Download(item)).SetState(Transferring);
            SetSize(item, 10000);
            AddSection(item, done);
        };
    };
    auto finishedUnsized = [](uint64_t received) {
        return [received](CDownloadItem* item) {
            DownloadBuilder(Download(item)).SetState(Completed);
            AddSection(item, received);
        };
    };
    // Worked figures for the unnumbered cases: transferring(2500) is 2500 of 10000 bytes, 25.0%,
    // and 2500 / 1024 = 2.44 KB; transferring(1225) is exactly 12.25%.
    const Case cases[] = {
        {state(NeedToPrepare), CDownloadsView::ColumnFileName, "<New>"},
        {[](CDownloadItem* item) { Download(item).SetFileTitle(QStringLiteral("a.zip")); },
         CDownloadsView::ColumnFileName, "a.zip"},
        {state(Prepared), CDownloadsView::ColumnSize, "<未指定>"},
        {state(NeedToPrepare), CDownloadsView::ColumnSize, ""},
        {[](CDownloadItem* item) { SetSize(item, 2048); }, CDownloadsView::ColumnSize, "2 KB"},
        {transferring(2500), CDownloadsView::ColumnCompleted, "25.0%"},
        {transferring(2500), CDownloadsView::ColumnDownloaded, "2.44 KB"},
        // An exact tie rounds to even, as the C library does.
        {transferring(1225), CDownloadsView::ColumnCompleted, "12.2%"},
        {state(Prepared), CDownloadsView::ColumnCompleted, ""},
        {[](CDownloadItem* item) {
             DownloadBuilder(Download(item)).SetState(Completed);
             SetSize(item, 4096); // the file's size counts as done, sections or not
         },
         CDownloadsView::ColumnDownloaded, "4.00 KB"},
        // A size never told: what the sections received, and still no percentage.
        {finishedUnsized(300000), CDownloadsView::ColumnDownloaded, "292.96 KB"},
        {finishedUnsized(300000), CDownloadsView::ColumnCompleted, ""},
        {[](CDownloadItem* item) {
             // 90187 s is 25 h 3 min 7 s; hours are not wrapped at 24.
             DownloadBuilder(Download(item)).SetState(Paused).SetWholeDownloadTime(90'187 * kTicksPerSecond);
         },
         CDownloadsView::ColumnElapsed, "25:03:07"},
        // A clock set back during the run adds nothing to the earlier runs.
        {[](CDownloadItem* item) {
             // Now minus a start an hour ahead is below zero, so only the stored 3600 s show.
             DownloadBuilder(Download(item))
                 .SetState(Transferring)
                 .SetWholeDownloadTime(3600 * kTicksPerSecond)
                 .SetDownloadStartingTime(GetSystemTimeAsFileTime() + 3600 * kTicksPerSecond);
         },
         CDownloadsView::ColumnElapsed, "1:00:00"},
        {state(NeedToPrepare), CDownloadsView::ColumnElapsed, ""},
        {[](CDownloadItem* item) {
             // 9000 of 10000 bytes are received, leaving 1000. Only the two working sections count
             // toward the speed, 300 + 200 = 500 B/s, so two seconds remain; the idle section's
             // 1000 is ignored.
             DownloadBuilder(Download(item)).SetState(Transferring);
             SetSize(item, 10000);
             AddSection(item, 4500, true, 300);
             AddSection(item, 4500, true, 200);
             AddSection(item, 0, false, 1000);
         },
         CDownloadsView::ColumnRemaining, "0:00:02"},
        {[](CDownloadItem* item) {
             // The rate column follows the same rule: 500 B/s from the working sections alone.
             DownloadBuilder(Download(item)).SetState(Transferring);
             AddSection(item, 0, true, 300);
             AddSection(item, 0, true, 200);
             AddSection(item, 0, false, 1000);
         },
         CDownloadsView::ColumnTransferRate, "500 B/s"},
        {transferring(10), CDownloadsView::ColumnRemaining, ""},
        {[](CDownloadItem* item) {
             // A paused download does not show the stale rate of a working section.
             DownloadBuilder(Download(item)).SetState(Paused);
             AddSection(item, 0, true, 300);
         },
         CDownloadsView::ColumnTransferRate, ""},
        {[](CDownloadItem* item) {
             // The fields are year, month, day of week, day, hour, minute, second and millisecond.
             // The cell shows month/day/year and minutes in two digits.
             DownloadBuilder(Download(item)).SetTimeAdded({2024, 3, 2, 5, 9, 5, 0, 0});
         },
         CDownloadsView::ColumnAdded, "3/5/2024 9:05"},
        {[](CDownloadItem* item) { Download(item).SetAccessType(7); }, CDownloadsView::ColumnConnection, ""},
        {[](CDownloadItem* item) { Download(item).SetAccessType(-1); }, CDownloadsView::ColumnConnection, ""},
        {[](CDownloadItem* item) { Download(item).SetAccessType(Proxy); }, CDownloadsView::ColumnConnection, "代理"},
        {[](CDownloadItem* item) { Download(item).SetAccessType(Preconfig); }, CDownloadsView::ColumnConnection,
         "系统"},
        {[](CDownloadItem* item) {
             // Only a got-file-size of 1 reads as resumable here; 2 gives the other text.
             DownloadBuilder(Download(item)).SetState(Prepared).SetAcceptRanges(1).SetGotFileSize(1);
         },
         CDownloadsView::ColumnResume, "是"},
        {[](CDownloadItem* item) {
             DownloadBuilder(Download(item)).SetState(Prepared).SetAcceptRanges(1).SetGotFileSize(2);
         },
         CDownloadsView::ColumnResume, "否"},
        {state(NeedToPrepare), CDownloadsView::ColumnResume, ""},
        {[](CDownloadItem* item) {
             // The sections column counts the download's sections.
             DownloadBuilder(Download(item)).SetState(Prepared);
             AddSection(item, 0);
             AddSection(item, 0);
         },
         CDownloadsView::ColumnSections, "2"},
        {[](CDownloadItem* item) {
             // A queued paused download adds the queue mark to its status text.
             DownloadBuilder(Download(item)).SetState(Paused);
             item->SetQueued(true);
         },
         CDownloadsView::ColumnStatus, "已暂停 (排队)"},
        {state(Completed), CDownloadsView::ColumnStatus, "已完成"},
        {state(Completed), CDownloadsView::ColumnError, ""},
        {[](CDownloadItem* item) {
             DownloadBuilder(Download(item)).SetState(Paused);
             DownloadBuilder(Download(item)).Error().SetError(TextId::TransferFailed, QStringView(u"x"));
         },
         CDownloadsView::ColumnError, "传输失败。 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from an empty list: row 0 is removed until the view has no rows, then
        // one fresh item is made.
        while (view.GetItemCount() > 0)
            list.RemoveItems({0}, false);
        c.make(Add());
        EXPECT_EQ(Cell(0, c.column), QString::fromUtf8(c.text));
    }
}

TEST_F(DownloadsViewTest, ColoursFollowTheState)
{
    struct Case
    {
        int32_t state;
        QColor status;
    };
    const Case cases[] = {
        {Transferring, QColor(9, 137, 211)},     {Completed, QColor(67, 145, 35)},
        {TransferringFailed, QColor(209, 16, 16)}, {Paused, QColor(37, 78, 162)},
        {NeedToPrepare, QColor(211, 127, 9)},
    };
    for (const Case& c : cases) {
        Add(c.state);
        EXPECT_EQ(Foreground(view.GetItemCount() - 1, CDownloadsView::ColumnStatus), c.status) << c.state;
    }
    // States past either end of the table give colour 0 from both colour lookups.
    EXPECT_EQ(GetStateTextColor(kDownloadStateCount), 0u);
    EXPECT_EQ(GetStateProgressColor(-1), 0u);

    // File name and size are grey up to Prepared, the size also while unknown.
    CDownloadItem* failedEarly = Add(PrepairingFailed);
    CDownloadItem* failedLate = Add(TransferringFailed);
    SetSize(failedLate, 100);
    CDownloadItem* sizeUnknown = Add(Paused);
    // The five state rows above take rows 0 to 4, so these three are rows 5, 6 and 7.
    const int early = 5, late = 6, unknown = 7;
    ASSERT_EQ(list.GetItem(unknown), sizeUnknown);
    EXPECT_EQ(list.GetItem(early), failedEarly);
    EXPECT_EQ(Foreground(early, CDownloadsView::ColumnFileName), Grey());
    EXPECT_EQ(Foreground(early, CDownloadsView::ColumnSize), Grey());
    // From TransferringFailed on, with a known size, no foreground is set and the view's default
    // applies.
    EXPECT_FALSE(Data(late, CDownloadsView::ColumnFileName, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(Data(late, CDownloadsView::ColumnSize, Qt::ForegroundRole).isValid());
    // A paused download of unknown size still greys its size.
    EXPECT_EQ(Foreground(unknown, CDownloadsView::ColumnSize), Grey());

    // Row 8, completed with a size, draws its bar in the complete colour and row 9, allocating, in
    // the allocation colour; the status-page bar uses the same two.
    DownloadBuilder(Download(Add(Completed))).SetGotFileSize(1);
    EXPECT_EQ(Data(8, CDownloadsView::ColumnCompleted, CDownloadsView::BarColorRole).value<QColor>(),
              QColor(6, 176, 37));
    Add(FileAllocating);
    EXPECT_EQ(Data(9, CDownloadsView::ColumnCompleted, CDownloadsView::BarColorRole).value<QColor>(),
              QColor(195, 195, 195));
}

TEST_F(DownloadsViewTest, TheFirstMatchingRulePicksTheStateImage)
{
    struct Case
    {
        int32_t state;
        int32_t queued;
        int32_t scheduled;
        int errors;
        int image;
    };
    // Rules are tried in order and the first match picks the image. Completed wins over queued and
    // scheduled, and a queued pause wins over a scheduled one. A transferring download with errors
    // gets a different image from one without.
    const Case cases[] = {
        {Completed, 1, 1, 0, 6}, {Paused, 1, 1, 0, 4},     {Paused, 0, 1, 0, 7},       {Prepared, 0, 0, 0, 0},
        {NeedToPrepare, 0, 0, 1, 0}, {FinishingFailed, 0, 0, 0, 5}, {Transferred, 0, 0, 0, 3},
        {Transferring, 0, 0, 1, 2}, {Transferring, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CDownloadItem* item = Add(c.state);
        item->SetQueued(c.queued);
        item->SetScheduled(c.scheduled);
        DownloadBuilder(Download(item)).Error().m_nErrorCounter = c.errors;
        const int row = view.GetItemCount() - 1;
        EXPECT_EQ(Data(row, 0, CDownloadsView::StateImageRole).toInt(), c.image) << row;
        // Each case here also carries a non-null decoration icon.
        EXPECT_FALSE(Data(row, 0, Qt::DecorationRole).value<QIcon>().isNull());
    }
}

TEST_F(DownloadsViewTest, TheBarFillsItsShareOfTheStripWithTheStateColour)
{
    Show();
    CDownloadItem* item = Add(Transferring);
    SetSize(item, 10000);
    AddSection(item, 2500);
    const QRgb blue = qRgb(0, 162, 232);
    const QRgb frame = view.palette().color(QPalette::Dark).rgb();
    // Pixel 1 is the left frame and the fill runs from 2 to 97, 96 pixels. 25% of 96 is 24, which
    // fills pixels 2 to 25.
    std::vector<QRgb> pixels = BarPixels();
    EXPECT_EQ(pixels[1], frame);
    for (int x = 2; x <= 25; ++x)
        EXPECT_EQ(pixels[size_t(x)], blue) << x;
    EXPECT_NE(pixels[26], blue);

    // More bytes than the size announced: the fill stops at the frame.
    AddSection(item, 20000);
    // With 22500 bytes against a size of 10000, the fill is clamped at pixel 97 and the frame at
    // 98 is kept.
    pixels = BarPixels();
    EXPECT_EQ(pixels[97], blue);
    EXPECT_EQ(pixels[98], frame);
    EXPECT_NE(pixels[99], blue);
}

TEST_F(DownloadsViewTest, AllocatingShowsTheAllocationInTheBarAndTheBytesInTheText)
{
    CDownloadItem* item = Add(FileAllocating);
    SetSize(item, 10000);
    DownloadBuilder(Download(item)).SetAcceptRanges(1).SetAllocated(2603);
    // While allocating with ranges accepted, the bar shows the allocated share and the text still
    // shows the bytes received, none yet.
    EXPECT_EQ(Data(0, 3, CDownloadsView::BarModeRole).toInt(), CDownloadsView::BarPercent);
    EXPECT_NEAR(Data(0, 3, CDownloadsView::BarPercentRole).toFloat(), 18.06f, 0.01f);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("0.0%"));

    // Without range support no allocation share is drawn.
    DownloadBuilder(Download(item)).SetAcceptRanges(0);
    EXPECT_EQ(Data(0, 3, CDownloadsView::BarModeRole).toInt(), CDownloadsView::BarNone);
}

// Records the regions the viewport paints.
class PaintRecorder : public QObject
{
public:
    // Filters the target's events; returning false lets each paint go through once its region is
    // added to painted.
    explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

TEST_F(DownloadsViewTest, TheRefreshTickRepaintsTheRowsTheListWokeAndNoOther)
{
    Show();
    for (int k = 0; k < 5; ++k)
        SetSize(Add(Paused), 1000);
    CDownloadItem* marquee = Add(Preparing);
    DownloadBuilder(Download(marquee)).SetRunning(true);
    const auto rowAt = [this](int row) { return view.visualRect(view.model()->index(row, 0)).center(); };
    // One tick as the view runs it: advance the marquee, take the list's tally, then let the
    // queued repaints run while the recorder listens.
    const auto tick = [this] {
        PaintRecorder recorder(view.viewport());
        view.AdvanceMarquee();
        list.TakeTally();
        QCoreApplication::processEvents();
        return recorder.painted;
    };
    // The first tick also repaints the rows just added, so only the second shows the steady state.
    tick(); // every new row is woken once
    QRegion painted = tick();
    EXPECT_TRUE(painted.contains(rowAt(5))); // the moving block moves every tick
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(painted.contains(rowAt(row))) << row;

    list.GetItem(3)->SetQueued(true); // the queue's mark
    painted = tick();
    // Only the row whose item changed is repainted, not its neighbour.
    EXPECT_TRUE(painted.contains(rowAt(3)));
    EXPECT_FALSE(painted.contains(rowAt(2)));

    // Its last tick shows the run's end; then the row rests.
    DownloadBuilder(Download(marquee)).SetRunning(false).SetState(Paused);
    EXPECT_TRUE(tick().contains(rowAt(5)));
    EXPECT_FALSE(tick().contains(rowAt(5)));
}

TEST_F(DownloadsViewTest, TheMovingBlockGrowsInMovesAndStartsOver)
{
    Show();
    CDownloadItem* item = Add(Preparing);
    const QRgb blue = qRgb(0, 162, 232);
    auto filled = [&] {
        std::vector<int> xs;
        const std::vector<QRgb> pixels = BarPixels();
        for (int x = 0; x < int(pixels.size()); ++x) {
            if (pixels[size_t(x)] == blue)
                xs.push_back(x);
        }
        return xs;
    };
    // One advance draws the two-pixel block at the left of the inner area, pixels 2 and 3. At tick
    // 30 it reaches pixels 96 and 97, the inner right edge.
    view.AdvanceMarquee();
    EXPECT_EQ(filled(), (std::vector<int>{2, 3}));
    view.m_nMarqueeTick = 30;
    EXPECT_EQ(filled(), (std::vector<int>{96, 97}));
    // Tick 31 is past the last position, so nothing is drawn and painting puts the counter back to
    // 0.
    view.m_nMarqueeTick = 31;
    EXPECT_TRUE(filled().empty());
    EXPECT_EQ(view.m_nMarqueeTick, 0);

    // An unknown size while transferring also moves the block; a new or
    // prepared download shows no bar.
    DownloadBuilder(Download(item)).SetState(Transferring);
    EXPECT_EQ(Data(0, 3, CDownloadsView::BarModeRole).toInt(), CDownloadsView::BarMarquee);
    for (int32_t state : {NeedToPrepare, Prepared, PrepairingFailed}) {
        DownloadBuilder(Download(item)).SetState(state);
        // In these states even a known size brings no bar.
        SetSize(item, 100);
        EXPECT_EQ(Data(0, 3, CDownloadsView::BarModeRole).toInt(), CDownloadsView::BarNone) << state;
    }
}

// For every column, three downloads whose keys rise with their rank, and a row
// without a download, which sorts below every value.
TEST_F(DownloadsViewTest, EveryColumnSortsByItsKey)
{
    auto text = [](auto setter) {
        return [setter](CDownloadItem* item, int rank) {
            // "Beta" lies between "alpha" and "gamma" only when case is ignored, so the text
            // columns are checked for case-insensitive order.
            setter(Download(item), QString::fromLatin1(std::array{"alpha", "Beta", "gamma"}[size_t(rank)]));
        };
    };
    auto transferring = [](CDownloadItem* item) {
        DownloadBuilder(Download(item)).SetState(Transferring);
        SetSize(item, 1000);
    };
    using Setter = std::function<void(CDownloadItem*, int)>;
    struct Column
    {
        int id;
        Setter setter;
        // The number of downloads with rising keys; resume has two.
        int ranks = 3;
    };
    const Column columns[] = {
        {CDownloadsView::ColumnFileName, text([](CHttpDownloader& d, const QString& t) { d.SetFileTitle(t); })},
        {CDownloadsView::ColumnUrl, text([](CHttpDownloader& d, const QString& t) { d.SetUrl(t); })},
        {CDownloadsView::ColumnStatus,
         [](CDownloadItem* item, int rank) {
             DownloadBuilder(Download(item)).SetState(std::array{NeedToPrepare, Paused, Completed}[size_t(rank)]);
         }},
        {CDownloadsView::ColumnCompleted,
         [](CDownloadItem* item, int rank) {
             DownloadBuilder(Download(item)).SetState(Paused);
             AddSection(item, uint64_t(10 * rank));
         }},
        {CDownloadsView::ColumnSize, [](CDownloadItem* item, int rank) { SetSize(item, uint64_t(300 + rank)); }},
        {CDownloadsView::ColumnDownloaded,
         [](CDownloadItem* item, int rank) {
             DownloadBuilder(Download(item)).SetState(rank == 2 ? Completed : Paused);
             SetSize(item, 50);
             AddSection(item, uint64_t(10 * rank)); // a completed file counts its size
         }},
        {CDownloadsView::ColumnTransferRate,
         [&](CDownloadItem* item, int rank) {
             transferring(item);
             AddSection(item, 0, true, uint32_t(rank));
         }},
        {CDownloadsView::ColumnTransferSize,
         [&](CDownloadItem* item, int rank) {
             transferring(item);
             AddSection(item, 0, true).m_nTransferSize = uint32_t(rank);
         }},
        {CDownloadsView::ColumnResume,
         [](CDownloadItem* item, int rank) {
             // Resume ranks by got-file-size, 0 then 1.
             DownloadBuilder(Download(item)).SetAcceptRanges(1).SetGotFileSize(rank);
         },
         2},
        {CDownloadsView::ColumnElapsed,
         [](CDownloadItem* item, int rank) {
             DownloadBuilder(Download(item))
                 .SetState(Paused)
                 .SetWholeDownloadTime(uint64_t(rank + 1) * kTicksPerSecond / 1000);
         }},
        // An unknown remaining time sorts above every known one.
        {CDownloadsView::ColumnRemaining,
         [&](CDownloadItem* item, int rank) {
             transferring(item);
             // Ranks 0 and 1 work at 2 and 1 B/s on 1000 bytes, leaving 500 s and 1000 s. Rank 2
             // has no working section, so its time is unknown.
             AddSection(item, 0, rank < 2, uint32_t(2 - rank));
         }},
        {CDownloadsView::ColumnSections,
         [](CDownloadItem* item, int rank) {
             for (int k = 0; k <= rank; ++k)
                 AddSection(item, 0);
         }},
        {CDownloadsView::ColumnConnection,
         [](CDownloadItem* item, int rank) {
             // Access types at both int32 extremes and zero check that the key orders full-range
             // values.
             Download(item).SetAccessType(std::array{INT32_MIN, 0, INT32_MAX}[size_t(rank)]);
         }},
        {CDownloadsView::ColumnDescription,
         text([](CHttpDownloader& d, const QString& t) { d.SetDescription(t); })},
        {CDownloadsView::ColumnLocation,
         text([](CHttpDownloader& d, const QString& t) { d.SetDownloadLocation(u'/' + t); })},
        {CDownloadsView::ColumnAdded,
         [](CDownloadItem* item, int rank) {
             DownloadBuilder(Download(item))
                 .SetTimeAdded(std::array{SYSTEMTIME{2023, 12, 0, 31, 23, 59, 59, 999},
                                          SYSTEMTIME{2024, 1, 1, 1, 0, 0, 0, 0},
                                          SYSTEMTIME{2024, 1, 1, 1, 0, 0, 0, 1}}[size_t(rank)]);
         }},
        // Only a failed download shows its error text.
        {CDownloadsView::ColumnError,
         [](CDownloadItem* item, int rank) {
             DownloadBuilder failed(Download(item));
             failed.SetState(rank == 0 ? Paused : TransferringFailed);
             const QStringView detail = rank == 1 ? QStringView(u"b") : QStringView(u"c");
             failed.Error().SetError(TextId::TransferFailed, detail);
         }},
    };
    for (const Column& column : columns) {
        SCOPED_TRACE(column.id);
        CCommandTable freshCommands;
        CDownloadList freshList;
        CDownloadsView fresh(freshList, freshCommands);
        // Added as: the highest rank, the row without a download, then the rest.
        std::vector<int> added{column.ranks - 1, -1};
        for (int rank = 0; rank < column.ranks - 1; ++rank)
            added.push_back(rank);
        // ascending[rank + 1] puts the empty row, rank -1, at index 0.
        std::vector<CDownloadItem*> ascending(added.size());
        for (int rank : added) {
            auto* item = new CDownloadItem;
            // The row without a download is an item whose m_pDownloader is left unset.
            if (rank >= 0) {
                item->m_pDownloader = new CHttpDownloader(u"http://h/a", u"/downloads", item);
                column.setter(item, rank);
            }
            freshList.AddItem(item);
            ascending[size_t(rank + 1)] = item;
        }
        auto order = [&] {
            std::vector<CDownloadItem*> rows;
            for (int row = 0; row < fresh.GetItemCount(); ++row)
                rows.push_back(freshList.GetItem(row)); // the list follows the view's sort
            return rows;
        };
        // The first sort on a column is ascending, and the second reverses it.
        fresh.SortByColumn(column.id);
        EXPECT_EQ(order(), ascending);
        fresh.SortByColumn(column.id);
        EXPECT_EQ(order(), std::vector(ascending.rbegin(), ascending.rend()));
    }
}

TEST_F(DownloadsViewTest, EqualSizesKeepTheirOrderInBothDirections)
{
    for (int k = 0; k < 40; ++k)
        SetSize(Add(), 100);
    std::vector<CDownloadItem*> before;
    for (int row = 0; row < view.GetItemCount(); ++row)
        before.push_back(list.GetItem(row));
    // Forty equal sizes, sorted ascending and then descending, stay in the order they were added
    // both times.
    for (int pass = 0; pass < 2; ++pass) {
        view.SortByColumn(CDownloadsView::ColumnSize);
        for (int row = 0; row < view.GetItemCount(); ++row)
            EXPECT_EQ(list.GetItem(row), before[size_t(row)]);
    }
}

TEST_F(DownloadsViewTest, TheTotalSpeedCountsTheWorkingSectionsOfRunningTransfers)
{
    CDownloadItem* running = Add(Transferring);
    DownloadBuilder(Download(running)).SetRunning(true);
    AddSection(running, 0, true, 300);
    AddSection(running, 0, true, 200);
    AddSection(running, 0, false, 1000);
    CDownloadItem* paused = Add(Paused);
    AddSection(paused, 0, true, 4000); // stale rates of a run that ended
    CDownloadItem* notRunning = Add(Transferring);
    AddSection(notRunning, 0, true, 8000);
    // Only the running transfer counts, and only its working sections: 300 + 200 = 500. The paused
    // transfer and the one not running add nothing.
    EXPECT_EQ(list.TallyRows().speed, 500u);
}

TEST_F(DownloadsViewTest, ContextMenusFollowWhereAndHowTheyWereAsked)
{
    view.move(0, 0);
    Show();
    Add();
    Add();
    // The three menus are found by object name.
    auto* header = view.findChild<QMenu*>(QStringLiteral("menu348"));
    auto* item = view.findChild<QMenu*>(QStringLiteral("menu332"));
    auto* empty = view.findChild<QMenu*>(QStringLiteral("menu439"));
    ASSERT_TRUE(header && item && empty);
    QWidget* viewport = view.viewport();
    // Sends a mouse-reason context-menu event at a point in the target's coordinates, with the
    // matching global position.
    auto mouseMenu = [&](QWidget* target, const QPoint& point) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, target->mapToGlobal(point));
        QApplication::sendEvent(target, &event);
    };
    // Returns the one menu showing, failing if more than one is, and hides all three so the next
    // request starts clean.
    auto shown = [&] {
        QMenu* visible = nullptr;
        for (QMenu* menu : {header, item, empty}) {
            if (menu->isVisible()) {
                EXPECT_EQ(visible, nullptr);
                visible = menu;
            }
        }
        for (QMenu* menu : {header, item, empty})
            menu->hide();
        return visible;
    };
    const QRect row1 = view.visualRect(view.model()->index(1, 0));

    mouseMenu(viewport, row1.center());
    ASSERT_EQ(shown(), item);
    // The row menu opens with properties as its default. Its debug entry stays hidden unless
    // developer mode is on, and the setting is read again at each opening.
    EXPECT_EQ(item->defaultAction(), CCommandTable::FindAction(item, ID_DOWNLOAD_PROPERTIES));
    EXPECT_FALSE(CCommandTable::FindAction(item, ID_DEBUG)->isVisible());
    settings.DeveloperMode = 1;
    mouseMenu(viewport, row1.center());
    EXPECT_EQ(shown(), item);
    EXPECT_TRUE(CCommandTable::FindAction(item, ID_DEBUG)->isVisible());

    // A click below the last row gets the empty-area menu. The header gets the column menu, which
    // carries the column, autosize, reset and grid commands.
    mouseMenu(viewport, QPoint(10, viewport->height() - 5));
    EXPECT_EQ(shown(), empty);
    mouseMenu(view.header()->viewport(), QPoint(10, 5));
    EXPECT_EQ(shown(), header);
    for (int command : {ID_VIEW_COLUMN_FIRST, ID_VIEW_COLUMN_LAST, ID_VIEW_AUTOSIZE_COLUMNS, ID_VIEW_RESET_COLUMNS,
                        ID_VIEW_GRID})
        EXPECT_NE(CCommandTable::FindAction(header, command), nullptr) << command;

    // The menu key: below the last selected row, or at the view's corner.
    QContextMenuEvent none(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(&view, &none);
    // With nothing selected, the empty-area menu opens at the view's top-left corner.
    EXPECT_EQ(empty->pos(), view.mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(shown(), empty);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row1.center());
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(&view, &key);
    // After a click on row 1, the row menu opens one pixel below that row, placed in viewport
    // coordinates.
    EXPECT_EQ(item->pos(), viewport->mapToGlobal(QPoint(0, row1.y() + row1.height() + 1)));
    EXPECT_EQ(shown(), item);
}

// Shift+F10 and the menu key (which the window system hands over as a keyboard
// context-menu event) open the row menu below the focused row where the user
// looks, scrolled into view, as long as that row is one the menu acts on.
TEST_F(DownloadsViewTest, ShiftF10AndTheMenuKeyOpenTheRowMenuAtTheFocusedRow)
{
    view.move(0, 0);
    Show();
    for (int i = 0; i < 40; ++i)
        Add();
    auto* menu = view.findChild<QMenu*>(QStringLiteral("menu332"));
    QWidget* viewport = view.viewport();
    QItemSelectionModel* selection = view.selectionModel();
    // Selects the given rows and moves the current index to focused without touching the
    // selection.
    const auto focusOn = [&](std::initializer_list<int> selected, int focused) {
        selection->clearSelection();
        for (int row : selected)
            selection->select(view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(view.model()->index(focused, 0), QItemSelectionModel::NoUpdate);
    };
    // The two ways in: Shift+F10 as a key click, and a keyboard context-menu event as the menu key
    // delivers it.
    const std::function<void()> keys[] = {
        [&] { QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier); },
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(&view, &event);
        },
    };
    const struct
    {
        std::initializer_list<int> selected;
        int focused;
        int menuRow;
    } cases[] = {
        {{0, 1, 2}, 1, 1},
        {{2}, 1, 2},   // the focused row is not selected: the last selected one
        {{35}, 35, 35}, // out of sight until the menu asks for it
    };
    // Each case starts scrolled to the top. The menu must open below menuRow, and that row must
    // then lie fully inside the viewport.
    for (size_t key = 0; key < std::size(keys); ++key) {
        for (const auto& test : cases) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", focused row " << test.focused);
            view.scrollToTop();
            focusOn(test.selected, test.focused);
            keys[key]();
            ASSERT_TRUE(menu->isVisible());
            const QRect row = view.visualRect(view.model()->index(test.menuRow, 0));
            EXPECT_TRUE(viewport->rect().contains(row));
            EXPECT_EQ(menu->pos(), viewport->mapToGlobal(QPoint(0, row.y() + row.height() + 1)));
            menu->hide();
        }
    }
}

} // namespace
