/*
 * Checks how CDownloadsView saves and restores its column layout, and its column commands. A
 * stored layout is a 32-bit count of shown columns followed by three 17-entry int32 arrays. The
 * first two, display order and widths, are per shown column; the third holds a visibility flag per
 * column id. Columns() builds such values so the tests can compare them byte for byte with
 * SaveColumns(). RestoreColumns() accepts only values the view could have written, and a rejected
 * value leaves the view as it was; column, reset, autosize and grid commands go through the view's
 * CCommandTable.
 */
#include "mainframe/DownloadsView.h"

#include "app/VandrelCore.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "platform/BinaryWriter.h"

#include <gtest/gtest.h>

#include <QHeaderView>

#include <vector>

namespace {

constexpr int kColumns = CDownloadsView::kColumnCount;
// Default widths by column id; the last, 300, belongs to the error column.
const std::vector<int32_t> kDefaultWidths = {200, 300, 110, 100, 80, 80, 80, 80, 60,
                                             80,  80,  60,  68,  150, 150, 100, 300};

// A stored "Columns" value; each array is padded with zeros to 17 entries.
QByteArray Columns(uint32_t count, std::vector<int32_t> order, std::vector<int32_t> widths,
                   std::vector<int32_t> visible)
{
    BinaryWriter writer;
    writer.writeUInt32(count);
    // The value is 4 + 3 × 17 × 4 = 208 bytes, the size a fresh view is expected to save.
    for (std::vector<int32_t>* array : {&order, &widths, &visible}) {
        array->resize(kColumns);
        for (int32_t entry : *array)
            writer.writeInt32(entry);
    }
    return writer.data();
}

// Inclusive at both ends: Range(0, 16) holds 17 values.
std::vector<int32_t> Range(int32_t first, int32_t last)
{
    std::vector<int32_t> values;
    for (int32_t value = first; value <= last; ++value)
        values.push_back(value);
    return values;
}

QByteArray DefaultColumns()
{
    return Columns(kColumns, Range(0, 16), kDefaultWidths, std::vector<int32_t>(kColumns, 1));
}

class DownloadsViewColumnsTest : public testing::Test
{
protected:
    // settings is the application's shared settings object, so the grid value is saved here and
    // put back in the destructor; the grid command test changes it.
    DownloadsViewColumnsTest() : settings(AppCore().m_settings), savedGrid(settings.DownloadsViewGrid) {}
    ~DownloadsViewColumnsTest() override { settings.DownloadsViewGrid = savedGrid; }

    // The visible ids in display order.
    static std::vector<int> Displayed(const CDownloadsView& view)
    {
        std::vector<int> ids;
        for (int visual = 0; visual < kColumns; ++visual) {
            // logicalIndex maps a display position to a column id; hidden ids are skipped.
            const int id = view.header()->logicalIndex(visual);
            if (!view.header()->isSectionHidden(id))
                ids.push_back(id);
        }
        return ids;
    }

    CAppSettings& settings;
    const int32_t savedGrid;
    CDownloadList list;
    CCommandTable commands;
    CDownloadsView view{list, commands};
};

TEST_F(DownloadsViewColumnsTest, AFreshViewSavesTheDefaultLayout)
{
    const QByteArray saved = view.SaveColumns();
    EXPECT_EQ(saved.size(), 208);
    EXPECT_EQ(saved.toHex().toStdString(), DefaultColumns().toHex().toStdString());
    EXPECT_EQ(view.header()->sectionSize(CDownloadsView::ColumnError), 300);
    // The first header holds the localized file name title, and column 3's header is
    // right-aligned.
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("文件名"));
    EXPECT_EQ(view.model()->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                  & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST_F(DownloadsViewColumnsTest, HiddenMovedAndResizedColumnsRoundTripByteForByte)
{
    ASSERT_TRUE(view.RestoreColumns(DefaultColumns()));
    // Dispatching a column command toggles that column; here it hides the URL column.
    EXPECT_TRUE(commands.Dispatch(ID_VIEW_COLUMN_FIRST + CDownloadsView::ColumnUrl));
    view.header()->moveSection(view.header()->visualIndex(CDownloadsView::ColumnError), 0);
    const QByteArray saved = view.SaveColumns();

    // With URL hidden, 16 columns show. order lists, by display position, each shown column's rank
    // among the shown columns in id order: the error column, rank 15, is now first, and ranks 0 to
    // 14 follow.
    std::vector<int32_t> order = {15};
    for (int32_t position : Range(0, 14))
        order.push_back(position);
    order.push_back(16); // beyond the count: kept from the restore
    // Widths are per shown column too, so URL's entry drops out; the 17th slot, like order's,
    // keeps the 300 read at the restore.
    std::vector<int32_t> widths = kDefaultWidths;
    widths.erase(widths.begin() + 1);
    widths.push_back(300);
    // Flags stay per column id, so only id 1 is cleared.
    std::vector<int32_t> visible(kColumns, 1);
    visible[1] = 0;
    EXPECT_EQ(saved.toHex().toStdString(), Columns(16, order, widths, visible).toHex().toStdString());

    CDownloadList otherList;
    CCommandTable otherCommands;
    CDownloadsView restarted(otherList, otherCommands);
    // A second view restores the saved value, and saving it again gives the same bytes, padding
    // slots included.
    ASSERT_TRUE(restarted.RestoreColumns(saved));
    EXPECT_TRUE(restarted.header()->isSectionHidden(CDownloadsView::ColumnUrl));
    EXPECT_EQ(Displayed(restarted).front(), CDownloadsView::ColumnError);
    EXPECT_EQ(restarted.SaveColumns(), saved);
}

TEST_F(DownloadsViewColumnsTest, AStoredLayoutAppliesItsOrderAndWidths)
{
    // Column 10 hidden, positions 0 and 1 swapped, position 3 only 5 wide.
    std::vector<int32_t> order = Range(0, 15);
    std::swap(order[0], order[1]);
    std::vector<int32_t> widths = kDefaultWidths;
    widths.erase(widths.begin() + 10);
    widths[3] = 5;
    std::vector<int32_t> visible(kColumns, 1);
    visible[10] = 0;
    const QByteArray stored = Columns(16, order, widths, visible);
    ASSERT_TRUE(view.RestoreColumns(stored));
    const std::vector<int> displayed = Displayed(view);
    ASSERT_EQ(displayed.size(), 16u);
    EXPECT_EQ(displayed[0], 1);
    EXPECT_EQ(displayed[1], 0);
    EXPECT_EQ(view.header()->sectionSize(3), 5);
    // Column 11 is rank 10 once column 10 is hidden. It takes widths[10], which after the erase is
    // id 11's default, 60.
    EXPECT_EQ(view.header()->sectionSize(11), 60);
    EXPECT_EQ(view.SaveColumns(), stored);

    // A width is its entry's low 16 bits, signed; none above 0 keeps the default.
    std::vector<int32_t> oddWidths = kDefaultWidths;
    oddWidths[0] = 0x00010005;
    oddWidths[1] = -3;
    oddWidths[2] = 0;
    oddWidths[3] = 0x0000FFFF;
    ASSERT_TRUE(view.RestoreColumns(Columns(kColumns, Range(0, 16), oddWidths, std::vector<int32_t>(kColumns, 1))));
    // Worked values: 0x00010005 keeps 5. -3 and 0 fall back to the defaults 300 and 110.
    // 0x0000FFFF is -1 as a signed 16-bit value and falls back to 100.
    EXPECT_EQ(view.header()->sectionSize(0), 5);
    EXPECT_EQ(view.header()->sectionSize(1), 300);
    EXPECT_EQ(view.header()->sectionSize(2), 110);
    EXPECT_EQ(view.header()->sectionSize(3), 100);
    // This restore has every flag set, so column 10 shows again.
    EXPECT_FALSE(view.header()->isSectionHidden(10));
}

TEST_F(DownloadsViewColumnsTest, AValueThisViewCouldNotHaveWrittenIsIgnoredWhole)
{
    const std::vector<int32_t> all(kColumns, 1);
    std::vector<int32_t> urlHidden = all;
    urlHidden[1] = 0;
    std::vector<int32_t> nameHidden = all;
    nameHidden[0] = 0;
    std::vector<int32_t> statusHidden = all;
    statusHidden[2] = 0;
    std::vector<int32_t> flagTwo = all;
    flagTwo[5] = 2;
    std::vector<int32_t> repeated = Range(0, 15);
    repeated[4] = 3;
    std::vector<int32_t> outOfRange = Range(0, 15);
    outOfRange[15] = 16;
    struct Case
    {
        const char* what;
        QByteArray value;
    };
    // Each case breaks one rule. The rules are: a total length of 208, a count of at most 17 that
    // equals the number of set flags, and flags of 0 or 1 only. Order entries must be distinct and
    // below the count, the file name and status columns must be shown, and at least one column
    // must be shown.
    const Case cases[] = {
        {"207 bytes", DefaultColumns().chopped(1)},
        {"209 bytes", DefaultColumns() + '\0'},
        {"count 18", Columns(18, Range(0, 16), kDefaultWidths, all)},
        {"count without its flags", Columns(16, Range(0, 15), kDefaultWidths, all)},
        {"flag 2", Columns(16, Range(0, 15), kDefaultWidths, flagTwo)},
        {"order repeats a position", Columns(16, repeated, kDefaultWidths, urlHidden)},
        {"order past the count", Columns(16, outOfRange, kDefaultWidths, urlHidden)},
        {"file name hidden", Columns(16, Range(0, 15), kDefaultWidths, nameHidden)},
        {"status hidden", Columns(16, Range(0, 15), kDefaultWidths, statusHidden)},
        {"nothing shown", Columns(0, {}, {}, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDownloadList otherList;
        CCommandTable otherCommands;
        CDownloadsView fresh(otherList, otherCommands);
        // Column 4 gets an odd width first so that a partial apply would show. It must still be 33
        // after the failed restore, and once it is back at its default 80 the whole layout saves
        // as the default.
        fresh.header()->resizeSection(4, 33);
        EXPECT_FALSE(fresh.RestoreColumns(c.value));
        EXPECT_EQ(fresh.header()->sectionSize(4), 33);
        fresh.header()->resizeSection(4, 80);
        EXPECT_EQ(fresh.SaveColumns(), DefaultColumns());
    }
}

TEST_F(DownloadsViewColumnsTest, ColumnCommandsToggleResetAndFit)
{
    for (int id = 0; id < kColumns; ++id) {
        const CmdUI ui = commands.Query(ID_VIEW_COLUMN_FIRST + id);
        EXPECT_EQ(ui.check, 1) << id;
        // Every column starts shown, and only the file name and status columns cannot be toggled;
        // dispatching the status command is refused.
        EXPECT_EQ(ui.enabled, id != CDownloadsView::ColumnFileName && id != CDownloadsView::ColumnStatus) << id;
    }
    EXPECT_FALSE(commands.Dispatch(ID_VIEW_COLUMN_FIRST + CDownloadsView::ColumnStatus));
    EXPECT_TRUE(view.IsColumnVisible(CDownloadsView::ColumnStatus));

    // Shown again at the default width, in its place.
    const int completed = ID_VIEW_COLUMN_FIRST + CDownloadsView::ColumnCompleted;
    // The completed column, id 3, is shrunk, hidden and shown again. It comes back at its default
    // 100 and at display position 3, not at the shrunk width.
    view.header()->resizeSection(CDownloadsView::ColumnCompleted, 12);
    commands.Dispatch(completed);
    EXPECT_EQ(commands.Query(completed).check, 0);
    commands.Dispatch(completed);
    EXPECT_EQ(view.header()->sectionSize(CDownloadsView::ColumnCompleted), 100);
    EXPECT_EQ(view.header()->visualIndex(CDownloadsView::ColumnCompleted), 3);

    for (int id : {1, 7, 12})
        commands.Dispatch(ID_VIEW_COLUMN_FIRST + id);
    view.header()->resizeSection(0, 20);
    view.header()->moveSection(view.header()->visualIndex(16), 0);
    view.SortByColumn(4);
    // Reset undoes the hiding, resizing and moving and gives the default bytes, but leaves the
    // sort column as it was.
    commands.Dispatch(ID_VIEW_RESET_COLUMNS);
    EXPECT_EQ(view.SaveColumns(), DefaultColumns());
    EXPECT_EQ(view.header()->sortIndicatorSection(), 4); // the sort stays

    // The grid command flips the shared setting, and its check mark follows.
    settings.DownloadsViewGrid = 1;
    commands.Dispatch(ID_VIEW_GRID);
    EXPECT_EQ(settings.DownloadsViewGrid, 0);
    EXPECT_EQ(commands.Query(ID_VIEW_GRID).check, 0);
    commands.Dispatch(ID_VIEW_GRID);
    EXPECT_EQ(settings.DownloadsViewGrid, 1);
    EXPECT_EQ(commands.Query(ID_VIEW_GRID).check, 1);

    commands.Dispatch(ID_VIEW_AUTOSIZE_COLUMNS);
    // Autosize widens the file name column to at least its size hint.
    EXPECT_GE(view.header()->sectionSize(0), view.header()->sectionSizeHint(0));
}

} // namespace
