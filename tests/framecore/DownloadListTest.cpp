/*
 * Checks CDownloadList as a view sees it. Appended rows are reported and indexed, and removed rows
 * are reported before their items and dialogs are destroyed. Removing with files deletes only the
 * row's own file, and a reorder survives an export and import. The tally tick reports only rows
 * that may show something new, and running rows are taken out before the list is destroyed.
 * RecordingObserver is registered for its own lifetime and records each notice; the fixture builds
 * rows from URLs and forces their state.
 */
#include "ListFixtures.h"
#include "RowsFixture.h"

#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/ListFiles.h"
#include "support/DownloadBuilder.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// What a view would hear, and whether the removed rows' items were still
// alive when it heard of them.
struct RecordingObserver : CDownloadList::Observer
{
    // Registers in the constructor and unregisters in the destructor, so an observer must be
    // destroyed before the list it watches.
    explicit RecordingObserver(CDownloadList& list) : list(list) { list.SetObserver(this); }
    ~RecordingObserver() { list.SetObserver(nullptr); }

    void OnRowsAppended(int first, int last) override { appended.emplace_back(first, last); }
    // Records how many rows are left and whether every recorded dialog still exists at the moment
    // of notice. This is how the test tells that items are destroyed only after the view hears of
    // their removal.
    void OnRowsRemoved(const std::vector<int>& rows) override
    {
        removed.push_back(rows);
        rowsLeftWhenTold = list.GetItemCount();
        dialogsAliveWhenTold = std::all_of(dialogs.begin(), dialogs.end(), [](const auto& d) { return !d.isNull(); });
    }
    // Keeps only the last call; the tick lambda clears it before each tick.
    void OnRowsChanged(const std::vector<int>& rows) override { changed = rows; }

    CDownloadList& list;
    std::vector<std::pair<int, int>> appended;
    std::vector<std::vector<int>> removed;
    std::vector<int> changed;
    std::vector<QPointer<QObject>> dialogs; // of the rows about to go
    // Stays -1 until a removal is reported.
    int rowsLeftWhenTold = -1;
    bool dialogsAliveWhenTold = false;
};

class DownloadListTest : public RowsFixture
{
protected:
    // Adds the row through AddUrlRows, then forces its state with DownloadBuilder, so a row can
    // start in any state without running.
    CDownloadItem* Add(const QString& url, int32_t state = NeedToPrepare)
    {
        AddUrlRows(rows, {url});
        CDownloadItem* item = rows.GetItem(rows.GetItemCount() - 1);
        DownloadBuilder(*item->m_pDownloader).SetState(state);
        return item;
    }
    // The QPointer goes null when the dialog is deleted, which shows whether removing the item
    // deleted its dialog.
    static QPointer<QObject> GiveDialog(CDownloadItem* item)
    {
        auto* dialog = new QObject;
        item->SetDialog(dialog);
        return dialog;
    }
    // Collects each item's own m_nRow. It must equal the item's index after every add, remove or
    // reorder.
    std::vector<int> RowNumbers() const
    {
        std::vector<int> numbers;
        for (int row = 0; row < rows.GetItemCount(); ++row)
            numbers.push_back(rows.GetItem(row)->m_nRow);
        return numbers;
    }
};

TEST_F(DownloadListTest, AddedRowsAreAppendedFoundAndToldOf)
{
    RecordingObserver observer(rows);
    CDownloadItem* first = Add(QStringLiteral("http://a/X.ZIP"));
    CDownloadItem* second = Add(QStringLiteral("http://b/y.zip"));
    second->m_pDownloader->SetDownloadUrl(QStringLiteral("http://mirror/y.zip"));
    second->m_pDownloader->SetLocalFileName(QStringLiteral("/downloads/y.zip"));

    // Each add reports a one-row range at the new end.
    EXPECT_EQ(observer.appended, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(RowNumbers(), (std::vector<int>{0, 1}));
    EXPECT_EQ(rows.FindItemById(first->m_nId), first);
    EXPECT_EQ(rows.FindItemById(second->m_nId), second);
    // Each argument is compared with its own field, ignoring case.
    EXPECT_TRUE(rows.FindItem(QStringLiteral("HTTP://A/x.zip"), {}, {}));
    EXPECT_TRUE(rows.FindItem({}, QStringLiteral("http://MIRROR/y.zip"), {}));
    EXPECT_TRUE(rows.FindItem({}, {}, QStringLiteral("/downloads/Y.zip")));
    EXPECT_FALSE(rows.FindItem({}, {}, QStringLiteral("http://a/X.ZIP")));
    EXPECT_FALSE(rows.FindItem(QStringLiteral("http://mirror/y.zip"), {}, {}));
    // The first row has no download URL and no path, yet empty arguments still find nothing.
    EXPECT_FALSE(rows.FindItem(QString(), QLatin1String(""), {}));
}

TEST_F(DownloadListTest, RemovedRowsLeaveTheIndexesBeforeTheirItemsAreDestroyed)
{
    RecordingObserver observer(rows);
    // Even rows 0, 2 and 4 are Paused and odd rows 1 and 3 are Completed, so the tally starts at
    // two completed.
    for (int k = 0; k < 5; ++k)
        Add(QStringLiteral("http://h/%1").arg(k), k % 2 ? Completed : Paused);
    CDownloadItem* kept = rows.GetItem(2);
    const uint64_t goneId = rows.GetItem(3)->m_nId;
    observer.dialogs = {GiveDialog(rows.GetItem(1)), GiveDialog(rows.GetItem(3))};
    ASSERT_EQ(rows.TallyRows().completed, 2);

    // -1 and 9 lie outside the five rows and are dropped. Rows 1 and 3 are reported together in
    // one call.
    rows.RemoveItems({-1, 1, 3, 9}, false); // rows out of range are left out
    EXPECT_EQ(observer.removed, (std::vector<std::vector<int>>{{1, 3}}));
    // When told, the list already holds 3 rows, but both dialogs still exist: the rows go first
    // and the items after.
    EXPECT_EQ(observer.rowsLeftWhenTold, 3);
    EXPECT_TRUE(observer.dialogsAliveWhenTold);
    EXPECT_TRUE(observer.dialogs[0].isNull() && observer.dialogs[1].isNull());
    EXPECT_EQ(RowUrls(rows), (QStringList{"http://h/0", "http://h/2", "http://h/4"}));
    // Rows after a removed one are renumbered, so the old row 2 is now row 1.
    EXPECT_EQ(RowNumbers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rows.GetItem(1), kept);
    EXPECT_EQ(rows.FindItemById(goneId), nullptr);
    EXPECT_FALSE(rows.FindItem(QStringLiteral("http://h/3"), {}, {}));
    EXPECT_TRUE(rows.FindItem(QStringLiteral("http://h/4"), {}, {}));
    const RowTally tally = rows.TallyRows();
    EXPECT_EQ(tally.completed, 0);
    // The three rows left are all Paused and count as idle.
    EXPECT_EQ(tally.idle, 3);
}

TEST_F(DownloadListTest, RemovingWithFilesDeletesOnlyTheRowsOwnFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    struct Case
    {
        QString localFile;
        bool deleteFile;
        bool deleted;
    };
    // The download's folder is the temporary directory and its title is f.zip. Its own names here
    // are f.zip, its .vrldownload partial file and the numbered name f(2).zip, also when the path
    // is written through "..".
    const Case cases[] = {
        {folder + "/f.zip", true, true},
        {folder + "/f.zip", false, false},
        {folder + "/f.zip.vrldownload", true, true},
        {folder + "/f(2).zip", true, true},
        {other, true, false}, // not a name of this download
        {folder + "/sub/../f.zip", true, true},
        {dir.filePath(QStringLiteral("sub/f.zip")), true, false}, // not directly in its folder
    };
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localFile.toStdString());
        // The file is created at the cleaned path, so "/sub/../f.zip" makes f.zip itself.
        const QString target = QDir::cleanPath(c.localFile);
        // other.txt is made every time, to show the removal leaves files that are not this
        // download's names.
        for (const QString& path : {target, other}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        auto* item = new CDownloadItem;
        item->m_pDownloader = new CHttpDownloader(u"http://h/a", folder, item);
        DownloadBuilder(*item->m_pDownloader).SetState(Completed);
        item->m_pDownloader->SetFileTitle(QStringLiteral("f.zip"));
        item->m_pDownloader->SetLocalFileName(c.localFile);
        rows.AddItem(item);

        rows.RemoveItems({0}, c.deleteFile);
        EXPECT_EQ(QFile::exists(target), !c.deleted);
        // other.txt must survive unless it was the target itself.
        EXPECT_TRUE(QFile::exists(other) || target == other);
        EXPECT_EQ(rows.GetItemCount(), 0);
    }
}

// The order a view gives the rows is the order every list file is written in.
TEST_F(DownloadListTest, AReorderIsTheOrderTheListIsSavedIn)
{
    // Three rows, a, b and c, in that order.
    for (const char* url : {"http://h/a", "http://h/b", "http://h/c"})
        Add(QString::fromLatin1(url));
    // Reorder lists, for each new position, the old row: {2, 0, 1} puts c first, then a, then b.
    rows.Reorder({2, 0, 1});
    EXPECT_EQ(RowUrls(rows), (QStringList{"http://h/c", "http://h/a", "http://h/b"}));
    EXPECT_EQ(RowNumbers(), (std::vector<int>{0, 1, 2}));

    const QString path = TempPath(QStringLiteral("order.vrl"));
    // The reordered list is written out, then read into a fresh list, which must show the same
    // order.
    ASSERT_TRUE(CListFiles(rows).ExportList(path, true).ok);
    CDownloadList loaded;
    ASSERT_TRUE(CListFiles(loaded).ImportList(path).ok);
    EXPECT_EQ(RowUrls(loaded), RowUrls(rows));
}

// A row can show something new only when it was woken, runs, has a dialog or
// goes to rest: the tick tells of those rows and of no other.
TEST_F(DownloadListTest, TheTickTellsOfTheRowsThatMayShowSomethingNew)
{
    RecordingObserver observer(rows);
    for (int k = 0; k < 4; ++k)
        Add(QStringLiteral("http://h/%1").arg(k), Paused);
    // A tick is TakeTally. The rows it reports through OnRowsChanged are sorted here, since their
    // order is not checked.
    const auto tick = [&] {
        observer.changed.clear();
        const RowTally tally = rows.TakeTally();
        std::sort(observer.changed.begin(), observer.changed.end());
        return tally;
    };
    tick();
    // Newly added rows are each told of once.
    EXPECT_EQ(observer.changed, (std::vector<int>{0, 1, 2, 3})) << "new rows";
    tick();
    EXPECT_TRUE(observer.changed.empty()) << "every row rests";

    CHttpDownloader& running = *rows.GetItem(1)->m_pDownloader;
    DownloadBuilder(running).SetRunning(true).SetState(Transferring);
    rows.GetItem(1)->Wake(); // as a run's start does
    rows.GetItem(3)->SetQueued(true);
    // TallyRows counts the running row and the queued row as waiting, 2 in all, and unlike
    // TakeTally leaves their state as it finds it.
    EXPECT_EQ(rows.TallyRows().waiting, 2);
    EXPECT_EQ(rows.TallyRows().waiting, 2) << "a count puts no row to rest";
    tick();
    // Row 1 runs and was woken; row 3's queued mark changed.
    EXPECT_EQ(observer.changed, (std::vector<int>{1, 3}));
    tick();
    // The running row is told of on every tick, the queued row only once.
    EXPECT_EQ(observer.changed, (std::vector<int>{1})) << "the queued row was left alone";

    // The run ends between two ticks and the mark goes: both rows show it once.
    DownloadBuilder(running).SetRunning(false).SetState(Completed);
    rows.GetItem(3)->SetQueued(false);
    // TallyRows sees the completion before any tick.
    EXPECT_EQ(rows.TallyRows().completed, 1);
    tick();
    // Row 1 shows its end once and row 3 the loss of its mark once; the tick after tells of
    // neither.
    EXPECT_EQ(observer.changed, (std::vector<int>{1, 3}));
    const RowTally tally = tick();
    EXPECT_TRUE(observer.changed.empty());
    EXPECT_EQ(tally.completed, 1);
    // The three paused rows are idle and the completed row is counted apart from them.
    EXPECT_EQ(tally.idle, 3);
}

// At exit the running rows are set aside, and the list's destruction destroys
// every other item with its dialog and leaves the running ones alone.
TEST_F(DownloadListTest, RunningItemsAreTakenOutBeforeTheListGoes)
{
    // Held in a unique_ptr so the test can destroy the list partway through with reset.
    auto list = std::make_unique<CDownloadList>();
    AddUrlRows(*list, {"http://h/a", "http://h/b", "http://h/c"});
    CDownloadItem* running = list->GetItem(1);
    DownloadBuilder(*running->m_pDownloader).SetRunning(true);
    const QPointer<QObject> idleDialog = GiveDialog(list->GetItem(0));
    const QPointer<QObject> runningDialog = GiveDialog(running);
    {
        RecordingObserver observer(*list);
        // Only row 1 is marked running. It is returned and reported as removed, like any removal.
        EXPECT_EQ(list->TakeRunningItems(), std::vector<CDownloadItem*>{running});
        EXPECT_EQ(observer.removed, (std::vector<std::vector<int>>{{1}}));
    }
    EXPECT_EQ(RowUrls(*list), (QStringList{"http://h/a", "http://h/c"}));
    EXPECT_EQ(list->FindItemById(running->m_nId), nullptr);
    // Destroying the list deletes the idle items and their dialogs, but not the running item taken
    // out.
    list.reset();
    EXPECT_TRUE(idleDialog.isNull());
    ASSERT_FALSE(runningDialog.isNull());
    // The taken item is intact and still holds its URL.
    EXPECT_EQ(running->m_pDownloader->GetUrl(), QStringLiteral("http://h/b"));
    // Marked not running before the test deletes the item it now holds.
    DownloadBuilder(*running->m_pDownloader).SetRunning(false);
    delete running;
}

} // namespace
