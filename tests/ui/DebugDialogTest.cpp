/*
 * Tests the debug dialog, which lists one row per property of a download item: two item rows, then
 * the downloader's fields, then one block of fields per section. Each test builds a main frame
 * with one row, changes its downloader through setters, DownloadBuilder or addSection, and then
 * opens a dialog for that row's id. The dialog reads the item when it opens and again on each
 * FillList or Refresh click. The helpers column and cells read the dialog's tree back as text for
 * the checks. Later tests show the dialog and check that the value and description columns are
 * wide enough for their text and that the dialog fits the screen.
 */
#include "UiFixture.h"

#include "dialogs/DebugDialog.h"
#include "dialogs/DebugListCtrl.h"
#include "engine/HttpDownloader.h"
#include "engine/Section.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "support/DownloadBuilder.h"
#include "support/QStringPrinter.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// Downloader property names in the order the dialog lists them, 34 in all; they follow the two
// item rows, and kSectionRows follows them once per section.
const QStringList kDownloadRows = {
    "Added", "Last Modified", "Download Starting Time", "Whole Download Time", "Url", "Download Url",
    "File Title", "Download Location", "Local FileName", "Description", "Access Type", "Use Authorization",
    "User Name", "Password", "Referer", "Got File Size", "File Size", "Accept Ranges", "Associated Item (ptr)",
    "Just Get Info", "Session", "Error (ptr)", "Error Counter", "Error ID", "Error String", "State",
    "Allocated", "Last Stub Written Size", "Terminate Event", "Is Running", "Threads Done", "Threads Running",
    "Threads Failed", "Sections",
};
// The 13 names repeated for every section, so with two sections the list is 2 + 34 + 2 × 13 = 62
// rows.
const QStringList kSectionRows = {
    "Index", "Downloader (ptr)", "Last Status", "Is Assigned", "Is Working", "Is Failed", "Is Unknown Length",
    "Is Reached Zero", "Range Start Initial", "Range Start", "Range End", "Transfer Rate", "Transfer Size",
};

class DebugDialogTest : public UiFixture
{
protected:
    // Each test gets a fresh frame holding exactly one row, whose id and downloader the dialog
    // then reads.
    DebugDialogTest()
    {
        frame = new CMainFrame;
        frame->Create();
        item = AddRow(*frame, false);
        download = item->m_pDownloader;
    }
    // Dialogs opened with open() are parented to the frame, so any a test has not already freed go
    // with it here.
    ~DebugDialogTest() override { delete frame; }

    // Appends one section whose index is the current section count (0, then 1), so the section
    // blocks appear in append order; AppendSection takes ownership of the moved pointer.
    void addSection(int32_t status, uint32_t rate)
    {
        auto section = std::make_unique<CSection>();
        section->m_pDownloader = download;
        section->m_nIndex = download->GetSectionCount();
        section->m_nLastStatus = status;
        section->m_nTransferRate = rate;
        download->AppendSection(std::move(section));
    }

    // The dialog finds its item by id in the frame's list, which lets a test remove the row and
    // watch the dialog come up empty.
    CDebugDialog* open() { return new CDebugDialog(item->m_nId, *frame->List(), frame); }

    // Collects one column of every top-level row, in display order; column 0 holds the property
    // names.
    static QStringList column(const CDebugDialog& dialog, int column)
    {
        QStringList texts;
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
            texts << dialog.List()->topLevelItem(row)->text(column);
        return texts;
    }

    // Value and description of the first row of that property.
    static QStringList cells(const CDebugDialog& dialog, const QString& property)
    {
        // The first match wins, so with two sections a section property reads section 0; reaching
        // a later one needs lastIndexOf, as ValuesKeepTheirFormats does.
        const int row = column(dialog, 0).indexOf(property);
        if (row < 0)
            return {};
        const QTreeWidgetItem* cells = dialog.List()->topLevelItem(row);
        return {cells->text(1), cells->text(2)};
    }

    // Shared by every helper and test; item and download point into this frame's list.
    CMainFrame* frame;
    CDownloadItem* item;
    CHttpDownloader* download;
};

} // namespace

// Two sections with different statuses, so both section blocks must appear in full and in order.
TEST_F(DebugDialogTest, ListsEveryFieldInOrderWithItsIndent)
{
    addSection(Recieving, 300);
    addSection(UpdatingDownlodStub, 0);
    std::unique_ptr<CDebugDialog> dialog(open());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("调试"));
    // The expected order: item rows, download rows, then one block per section.
    const QStringList expected = QStringList{"Is Queued", "Is Scheduled"} + kDownloadRows + kSectionRows + kSectionRows;
    EXPECT_EQ(column(*dialog, 0), expected);
    // 2 + 34 + 13 + 13 rows.
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 62);

    const QStringList indented1 = {"Error Counter", "Error ID", "Error String", "Index"};
    // Index 24: the two item rows plus 22 download rows come first.
    const int firstError = expected.indexOf(QStringLiteral("Error Counter"));
    for (int row = 0; row < expected.size(); ++row) {
        const QVariant indent = dialog->List()->topLevelItem(row)->data(0, CDebugListCtrl::IndentRole);
        // Rows from index 36 on belong to a section.
        const bool inSection = row >= 2 + kDownloadRows.size();
        // Indent 1 for the error group and each section's Index row, 2 for the other section rows,
        // 0 for the rest.
        const int want = indented1.contains(expected[row]) ? 1 : inSection ? 2 : 0;
        // Rows above the error group carry no IndentRole at all; from there every row has an
        // explicit level, including 0.
        if (row < firstError)
            EXPECT_FALSE(indent.isValid()) << expected[row].toStdString();
        else
            EXPECT_EQ(indent.toInt(), want) << expected[row].toStdString();
    }
}

TEST_F(DebugDialogTest, ValuesKeepTheirFormats)
{
    // Sets one field of each kind (flag, time, 64-bit number, enum, error, pointer) so every
    // format the dialog uses is checked.
    item->SetQueued(true);
    // Read as SYSTEMTIME order (year, month, day of week, day, hour, minute, second, millisecond),
    // this gives 2024-05, day 3, 9:07:05; the day-of-week 5 must not appear in the text.
    DownloadBuilder(*download).SetTimeAdded({2024, 5, 5, 3, 9, 7, 5, 0});
    // An all-zero time is still formatted field by field instead of being left blank.
    download->SetLastModified(SYSTEMTIME{});
    // 5 << 30 = 0x140000000, printed as 16 hex digits; a zero 64-bit value still prints with all
    // 16 digits.
    DownloadBuilder(*download).SetDownloadStartingTime(0).SetFileSize(uint64_t(5) << 30);
    download->SetAccessType(Direct);
    DownloadBuilder(*download).SetState(PrepairingFailed);
    // 12029 decimal is 0x2EFD, so the Error ID row shows the code as 8 hex digits.
    DownloadBuilder(*download).Error().SetInternetError(TextId::OpenFileFailed, 12029);
    // 2048 = 0x800, again padded to 16 digits; this row also carries a non-empty description.
    DownloadBuilder(*download).SetLastStubWrittenSize(2048);
    addSection(Recieving, 300);
    addSection(UpdatingDownlodStub, 0);
    std::unique_ptr<CDebugDialog> dialog(open());
    const CDebugDialog& d = *dialog;
    EXPECT_EQ(cells(d, "Is Queued"), QStringList({"1", ""}));
    EXPECT_EQ(cells(d, "Added")[0], QStringLiteral("2024/05/03 9:07:05"));
    EXPECT_EQ(cells(d, "Last Modified")[0], QStringLiteral("0/00/00 0:00:00"));
    EXPECT_EQ(cells(d, "Download Starting Time")[0], QStringLiteral("0x0000000000000000"));
    EXPECT_EQ(cells(d, "File Size")[0], QStringLiteral("0x0000000140000000"));
    EXPECT_EQ(cells(d, "Access Type"), QStringList({"1", "Direct"}));
    EXPECT_EQ(cells(d, "State"), QStringList({"2", "PrepairingFailed"}));
    EXPECT_EQ(cells(d, "Error ID")[0], QStringLiteral("0x00002EFD"));
    EXPECT_EQ(cells(d, "Error String")[0], download->GetError().GetText());
    EXPECT_EQ(cells(d, "Last Stub Written Size")[0], QStringLiteral("0x0000000000000800"));
    EXPECT_FALSE(cells(d, "Last Stub Written Size")[1].isEmpty());
    // Enum rows show the number in the value column and the enumerator's name in the description.
    EXPECT_EQ(cells(d, "Last Status"), QStringList({"4", "Recieving"}));
    // 300 = 0x12C, a 32-bit field padded to 8 digits.
    EXPECT_EQ(cells(d, "Transfer Rate")[0], QStringLiteral("0x0000012C"));
    // The second section's status row, found by the last match of its name.
    EXPECT_EQ(column(d, 2).at(column(d, 0).lastIndexOf(QStringLiteral("Last Status"))),
              QStringLiteral("UpdatingDownlodStub"));
    // Pointers at full width.
    EXPECT_EQ(cells(d, "Associated Item (ptr)")[0], QString::asprintf("0x%016llX", qulonglong(quintptr(item))));
    // A null session still prints at full pointer width.
    EXPECT_EQ(cells(d, "Session")[0], QStringLiteral("0x0000000000000000"));
}

// Codes past the named range keep their number but get an empty description.
TEST_F(DebugDialogTest, OutOfRangeCodesLeaveTheDescriptionEmpty)
{
    download->SetAccessType(3);
    DownloadBuilder(*download).SetState(15);
    std::unique_ptr<CDebugDialog> dialog(open());
    EXPECT_EQ(cells(*dialog, "Access Type"), QStringList({"3", ""}));
    EXPECT_EQ(cells(*dialog, "State"), QStringList({"15", ""}));
    EXPECT_EQ(cells(*dialog, "Sections"), QStringList({"0", ""}));
    // No sections, so only 2 + 34 rows and the Sections count reads 0.
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 36);
}

// The value column holds the result of a zero-timeout wait on the event, and the description lists
// the possible results.
TEST_F(DebugDialogTest, TerminateEventShowsTheZeroWaitResult)
{
    const QStringList idle = {"0x00000102",
                              "ABANDONED: 0x00000080L; OBJECT_0: 0x00000000; TIMEOUT: 0x00000102; FAILED: 0xFFFFFFFF"};
    std::unique_ptr<CDebugDialog> dialog(open());
    EXPECT_EQ(cells(*dialog, "Terminate Event"), idle);
    DownloadBuilder(*download).SetTerminateEvent(); // as a pause request sets it
    // FillList reads the item again, so after the event is set the wait reports 0 instead of
    // 0x102.
    dialog->FillList();
    EXPECT_EQ(cells(*dialog, "Terminate Event")[0], QStringLiteral("0x00000000"));
}

TEST_F(DebugDialogTest, RefreshRebuildsAndFindsARemovedRowNoMore)
{
    addSection(Connecting, 0);
    // A raw pointer: closing the dialog deletes it, so no unique_ptr may own it.
    CDebugDialog* dialog = open();
    dialog->show();
    EXPECT_EQ(cells(*dialog, "Is Scheduled")[0], QStringLiteral("0"));
    item->SetScheduled(true);
    dialog->RefreshButton()->click();
    // One section: 2 + 34 + 13 rows.
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 49);
    EXPECT_EQ(cells(*dialog, "Is Scheduled")[0], QStringLiteral("1"));

    // With its row gone, the dialog finds no item for its id on the next fill and clears the list.
    frame->List()->RemoveItems({0}, false);
    dialog->FillList();
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);

    QPointer<CDebugDialog> watch(dialog);
    dialog->close();
    // Closing only schedules the deletion; it happens once deferred deletes run.
    RunDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(DebugDialogTest, EveryValueFitsItsColumnAtTheFontInUse)
{
    // 0xFFFFFFFFFFFFEEEE, a wide 64-bit value, so the value column has to grow for it.
    DownloadBuilder(*download).SetFileSize(~uint64_t(0) - 0x1111);
    addSection(Recieving, 0);
    CDebugDialog* dialog = open();
    dialog->show();
    CDebugListCtrl* list = dialog->List();
    QFont larger = list->font();
    // A font set in pixels reports a point size of -1, so the pixel size is doubled instead.
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() * 2);
    else
        larger.setPixelSize(larger.pixelSize() * 2);
    list->setFont(larger);
    // The refresh must size the columns again for the larger font.
    dialog->RefreshButton()->click();
    ASSERT_GT(list->topLevelItemCount(), 0);
    // Uncut: as wide as the text at the list's font, and as the cell asks for with its margins.
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QString value = list->topLevelItem(row)->text(1);
        EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(value)) << value.toStdString();
        EXPECT_GE(list->columnWidth(1), list->sizeHintForIndex(list->model()->index(row, 1)).width())
            << value.toStdString();
    }
    dialog->close();
    RunDeferredDeletes();
}

// The Description column was cut at the dialog's edge.
TEST_F(DebugDialogTest, DescriptionsAreWholeAndTheDialogShowsEveryColumnTheScreenHasRoomFor)
{
    CDebugDialog* dialog = open();
    dialog->show();
    // Column widths and screen geometry are only final once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    CDebugListCtrl* list = dialog->List();
    // The Terminate Event description lists every wait result, which makes it a long cell.
    ASSERT_FALSE(cells(*dialog, QStringLiteral("Terminate Event")).value(1).isEmpty());
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        EXPECT_GE(list->columnWidth(2), list->sizeHintForIndex(list->model()->index(row, 2)).width())
            << list->topLevelItem(row)->text(2).toStdString();
    }
    // Either every column fits in the viewport, or the dialog has grown to the full available
    // width of its screen.
    const bool allShown = list->header()->length() <= list->viewport()->width();
    EXPECT_TRUE(allShown || dialog->width() >= dialog->screen()->availableGeometry().width())
        << "columns " << list->header()->length() << ", list " << list->viewport()->width();
    dialog->close();
    RunDeferredDeletes();
}

TEST_F(DebugDialogTest, ItemWithoutADownloadShowsItsTwoRows)
{
    // A row created without a downloader.
    auto* bare = new CDownloadItem;
    frame->List()->AddItem(bare);
    std::unique_ptr<CDebugDialog> dialog(new CDebugDialog(bare->m_nId, *frame->List(), frame));
    // Only the two item rows; none of the downloader or section rows.
    EXPECT_EQ(column(*dialog, 0), QStringList({"Is Queued", "Is Scheduled"}));
}
