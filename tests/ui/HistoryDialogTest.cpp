/*
 * Tests CHistoryDialog over a CHistory loaded from a history file that the fixture writes itself,
 * so each test sets the entries' order and times exactly. The fixture pins the default locale,
 * load() builds and loads the file, and each test then checks the dialog's tree, its Copy and
 * Delete buttons, and the boxes recorded by the prompt double. Entry times are measured against
 * the fixture's clock (`now`), which decides which heading is marked as the current day.
 */
#include "UiFixture.h"

#include "app/History.h"
#include "dialogs/HistoryDialog.h"
#include "platform/BinaryWriter.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// One history entry as load() writes it: the text and the SYSTEMTIME stored before it.
struct Entry
{
    const char* text;
    SYSTEMTIME time;
};

class HistoryDialogTest : public UiFixture
{
protected:
    // Every test runs under the C locale, so expected headings built with QLocale() match on any
    // machine. The destructor restores the system locale so later tests see the usual default.
    HistoryDialogTest() { QLocale::setDefault(QLocale::c()); }
    ~HistoryDialogTest() override { QLocale::setDefault(QLocale::system()); }

    // The history as a file holds it, with given times, newest first.
    void load(std::initializer_list<Entry> entries)
    {
        // Builds the file in memory: a header, the value 10, then each entry's time followed by
        // its text, in the order given. The dialog is expected to show that order.
        BinaryWriter writer;
        writer.writeBytes(QByteArray("VRH", 4));
        writer.writeUInt32(10);
        for (const Entry& entry : entries) {
            writer.writeSystemTime(entry.time);
            writer.writeString(QString::fromUtf8(entry.text));
        }
        QFile file(m_dir.filePath(QStringLiteral("h.vrh")));
        // A fatal assertion here only leaves load(), not the test. The checks that follow then
        // fail on an empty list rather than stopping at this point.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writer.data());
        file.close();
        // Sets the capacity to the same 10 written in the header before loading; DeleteAsks later
        // expects GetSize() to stay 10.
        history.SetCapacity(10);
        ASSERT_TRUE(history.Load(file.fileName()));
    }

    static QTreeWidget* list(const CHistoryDialog& dialog) { return dialog.List(); }

    // The file lives in a temporary directory that is removed with the fixture, so tests never
    // share a history file.
    QTemporaryDir m_dir;
    CHistory history;
};

// The fixture's clock says 2024-03-05 09:05.
const SYSTEMTIME kToday0905 = {2024, 3, 2, 5, 9, 5, 0, 0};
// Has 30 seconds, which the list is expected to drop: it shows "08:00".
const SYSTEMTIME kToday0800 = {2024, 3, 2, 5, 8, 0, 30, 0};
const SYSTEMTIME kToday0759 = {2024, 3, 2, 5, 7, 59, 0, 0};
// In SYSTEMTIME field order the third value is the weekday; yesterday is one lower than the
// constants above, and the day of the month is 4 instead of 5.
const SYSTEMTIME kYesterday2300 = {2024, 3, 1, 4, 23, 0, 0, 0};
const SYSTEMTIME kYesterday0001 = {2024, 3, 1, 4, 0, 1, 0, 0};

// The room a heading's text gets on the screen: the part of its row inside the
// list, less the expand mark and the text margins the style draws with.
int VisibleTextRoom(QTreeWidget* tree, QTreeWidgetItem* heading)
{
    // Intersecting with the viewport means a row wider than the visible list only counts the part
    // actually on screen.
    const QRect row = tree->visualItemRect(heading) & tree->viewport()->rect();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    // Subtracts the indentation, where the expand mark sits, and one margin on each side. For
    // example, a 300-pixel row with indentation 20 and margin 3 leaves 300 − 20 − 6 = 274.
    return row.width() - tree->indentation() - 2 * margin;
}

} // namespace

TEST_F(HistoryDialogTest, EmptyHistoryShowsNothingAndDeleteAsksNothing)
{
    history.SetCapacity(10);
    CHistoryDialog dialog(history, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("历史记录"));
    // With nothing loaded the tree has no headings, and Copy stays off.
    EXPECT_EQ(list(dialog)->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.CopyButton()->isEnabled());
    dialog.DeleteButton()->click();
    // Delete on an empty history must not ask anything.
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(HistoryDialogTest, EntriesAreGroupedByDayNewestFirst)
{
    load({{"http://a/1", kToday0905}, {"http://a/2", kToday0800}, {"http://a/3", kToday0759},
          {"http://b/1", kYesterday2300}, {"http://b/2", kYesterday0001}});
    CHistoryDialog dialog(history, nullptr);
    QTreeWidget* tree = list(dialog);
    EXPECT_TRUE(tree->isHeaderHidden());
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* today = tree->topLevelItem(0);
    QTreeWidgetItem* yesterday = tree->topLevelItem(1);
    // Only the heading for the clock's day gets the suffix; the other heading is the long date
    // alone.
    EXPECT_EQ(today->text(0), QLocale().toString(QDate(2024, 3, 5), QLocale::LongFormat) + QStringLiteral("（今天）"));
    EXPECT_EQ(yesterday->text(0), QLocale().toString(QDate(2024, 3, 4), QLocale::LongFormat));
    // Headings are labels, so selection (and with it Copy) can only land on entries.
    EXPECT_FALSE(today->flags() & Qt::ItemIsSelectable);
    ASSERT_EQ(today->childCount(), 3);
    ASSERT_EQ(yesterday->childCount(), 2);
    // Column 1 holds the time, column 0 of an entry is empty, and column 2 holds the address.
    const QStringList times = {today->child(0)->text(1), today->child(1)->text(1), today->child(2)->text(1),
                               yesterday->child(0)->text(1), yesterday->child(1)->text(1)};
    EXPECT_EQ(times, QStringList({u"09:05"_qs, u"08:00"_qs, u"07:59"_qs, u"23:00"_qs, u"00:01"_qs}));
    EXPECT_EQ(today->child(0)->text(0), QString());
    EXPECT_EQ(yesterday->child(1)->text(2), QStringLiteral("http://b/2"));
}

// The whole heading shows, year and "today" included, whatever the addresses'
// lengths, and with or without a font for the Chinese text (boxes without one).
TEST_F(HistoryDialogTest, HeadingsShowTheirWholeTextWithShortAndLongAddresses)
{
    // A day late in the year and month, which gives the long date format its longest form; `now`
    // moves the fixture's clock there so this entry is marked as today.
    const SYSTEMTIME today = {2026, 9, 3, 30, 10, 0, 0, 0};
    const SYSTEMTIME yesterday = {2026, 9, 2, 29, 23, 0, 0, 0};
    now = today;
    const QFont appFont = QApplication::font();
    QFont noChineseFont = appFont;
    // NoFontMerging stops Qt from borrowing glyphs from other fonts, so Chinese characters render
    // in a fallback form with different widths.
    noChineseFont.setStyleStrategy(QFont::NoFontMerging);
    const std::string longAddress = "http://example.com/" + std::string(400, 'x');
    for (const QFont& font : {appFont, noChineseFont}) {
        for (const char* address : {"http://a/1", longAddress.c_str()}) {
            SCOPED_TRACE(std::string(address).substr(0, 20) + (font == appFont ? " merged" : " unmerged"));
            QApplication::setFont(font);
            // Reloads the same history member for each of the four font and address combinations.
            load({{address, today}, {address, yesterday}});
            CHistoryDialog dialog(history, nullptr);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTreeWidget* tree = list(dialog);
            ASSERT_EQ(tree->topLevelItemCount(), 2);
            for (QTreeWidgetItem* heading : {tree->topLevelItem(0), tree->topLevelItem(1)}) {
                const QString text = heading->text(0);
                // The text's advance in the tree's font must fit in the visible room, so no
                // heading is elided or cut off.
                EXPECT_LE(tree->fontMetrics().horizontalAdvance(text), VisibleTextRoom(tree, heading))
                    << text.toStdString();
            }
            EXPECT_TRUE(tree->topLevelItem(0)->text(0).endsWith(QStringLiteral("2026（今天）")));
        }
    }
    QApplication::setFont(appFont);
}

TEST_F(HistoryDialogTest, SameDayApartGivesTwoHeadings)
{
    // After a clock change one day can come back further down.
    load({{"http://a/1", kToday0905}, {"http://b/1", kYesterday2300}, {"http://a/2", kToday0800}});
    CHistoryDialog dialog(history, nullptr);
    ASSERT_EQ(list(dialog)->topLevelItemCount(), 3);
    // Today, yesterday and today again must give three headings, not a regrouped two; the first
    // and third share one text.
    EXPECT_EQ(list(dialog)->topLevelItem(0)->text(0), list(dialog)->topLevelItem(2)->text(0));
}

TEST_F(HistoryDialogTest, CopyFollowsTheSelectionAndCopiesThatEntry)
{
    load({{"http://a/1", kToday0905}, {"http://a/2", kToday0800}, {"http://b/1", kYesterday2300}});
    CHistoryDialog dialog(history, nullptr);
    QPushButton* copy = dialog.CopyButton();
    EXPECT_FALSE(copy->isEnabled());
    QTreeWidget* tree = list(dialog);
    tree->topLevelItem(0)->child(1)->setSelected(true);
    EXPECT_TRUE(copy->isEnabled());
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://a/2"));
    // Moving the current row without the selection keeps Copy as it is.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0), 0, QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(copy->isEnabled());
    tree->clearSelection();
    EXPECT_FALSE(copy->isEnabled());
}

TEST_F(HistoryDialogTest, DeleteAsksAndClearsTheHistoryOnYesOnly)
{
    load({{"http://a/1", kToday0905}, {"http://b/1", kYesterday2300}});
    CHistoryDialog dialog(history, nullptr);
    list(dialog)->topLevelItem(0)->child(0)->setSelected(true);
    // The test expects the first prompt to be answered No and the second Yes.
    prompts.answers = {IDNO, IDYES};
    dialog.DeleteButton()->click();
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("你确定吗?"));
    EXPECT_EQ(prompts.boxes[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    // After No, both headings and the history remain.
    EXPECT_EQ(list(dialog)->topLevelItemCount(), 2);
    EXPECT_NE(history.GetItem(0), nullptr);

    dialog.DeleteButton()->click();
    EXPECT_EQ(list(dialog)->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.CopyButton()->isEnabled());
    QString text;
    EXPECT_FALSE(history.GetText(0, &text));
    // Clearing drops the entries but keeps the capacity at 10.
    EXPECT_EQ(history.GetSize(), 10);

    // What the exit then writes: the header alone.
    const QString path = m_dir.filePath(QStringLiteral("UrlsHistory.vrh"));
    ASSERT_TRUE(history.Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("VRH\0\x0a\0\0\0", 8));
}
