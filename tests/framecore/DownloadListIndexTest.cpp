/*
 * Checks that CDownloadList's lookups by URL, download URL, file path and id give the answers of a
 * case-insensitive walk over the rows. The texts change as rows are added and removed, as the
 * downloader's texts are set on the main thread or a worker thread, and as a real download against
 * a local nginx server renames its partial file. The fixture adds rows directly and asks FindItem
 * about one field at a time.
 */
#include "RowsFixture.h"

#include "engine/HttpDownloader.h"
#include "mainframe/core/CaseFold.h"
#include "mainframe/core/DownloadItem.h"
#include "support/NginxServer.h"
#include "support/PollUntil.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <thread>

namespace {

// The list answers "is it there already" and "which row has this id" from its
// indexes: the answers must stay those of a walk over the rows, whoever
// changed the texts and on whichever thread.
class DownloadListIndexTest : public RowsFixture
{
protected:
    // Appends a new item at the end of the list, so the first row added is row 0.
    CDownloadItem* Add(const QString& url, const QString& folder = QStringLiteral("/downloads"))
    {
        auto* item = new CDownloadItem;
        item->m_pDownloader = new CHttpDownloader(url, folder, item);
        rows.AddItem(item);
        return item;
    }
    // FindItem takes the URL, the download URL and the path in that order. Each helper fills one
    // of these and leaves the other two empty.
    bool HasUrl(const QString& url) const { return rows.FindItem(url, {}, {}); }
    bool HasDownloadUrl(const QString& url) const { return rows.FindItem({}, url, {}); }
    bool HasPath(const QString& path) const { return rows.FindItem({}, {}, path); }
};

TEST_F(DownloadListIndexTest, MatchesAndOrdersExactlyAsACaseInsensitiveComparison)
{
    struct Case
    {
        const char16_t* stored;
        const char16_t* wanted;
    };
    // Each stored URL is added, looked up by the wanted one, then removed. The expected answer
    // comes from QString::compare with Qt::CaseInsensitive, not from the table.
    const Case cases[] = {
        {u"http://h/Straße", u"http://h/STRASSE"},  // no full folding: different
        {u"http://h/Straße", u"http://h/STRAßE"},
        {u"http://h/ΣΊΣΥΦΟΣ", u"http://h/σίσυφος"}, // final and other sigma
        {u"http://h/İ", u"http://h/i"},
        {u"http://h/\u212A", u"http://h/k"},        // Kelvin sign
        {u"http://h/\U00010400", u"http://h/\U00010428"}, // Deseret, beyond the BMP
        {u"http://h/\u01C5", u"http://h/\u01C4"},   // title case digraph
        {u"http://h/下载", u"http://h/下载"},
        {u"http://h/下载", u"http://h/下載"},
        {u"http://h/a", u"http://h/a/"},
        {u"http://h/_x", u"http://h/Ax"}, // folded, "_" sorts before "a", unfolded after "A"
        {u"http://h/b", u"http://h/A"},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        const QString wanted = QString::fromUtf16(c.wanted);
        SCOPED_TRACE(wanted.toStdString());
        Add(stored);
        EXPECT_EQ(HasUrl(wanted), QString::compare(stored, wanted, Qt::CaseInsensitive) == 0);
        const int ignoringCase = QString::compare(stored, wanted, Qt::CaseInsensitive);
        // The folded texts, compared case-sensitively, must give the same sign as the
        // case-insensitive compare, for order as well as equality. The "_x" against "Ax" pair is
        // the one where folding and not folding order differently.
        const int folded = QString::compare(CaseFolded(stored), CaseFolded(wanted), Qt::CaseSensitive);
        EXPECT_EQ(folded < 0, ignoringCase < 0);
        EXPECT_EQ(folded == 0, ignoringCase == 0);
        // The list holds only this case's row, so removing row 0 leaves the next case an empty
        // list.
        rows.RemoveItems({0}, false);
    }
}

TEST_F(DownloadListIndexTest, FollowsRowsAndTextsAsTheyComeChangeAndGo)
{
    CDownloadItem* first = Add(QStringLiteral("http://h/first.zip"));
    CDownloadItem* second = Add(QStringLiteral("http://h/second.zip"));
    second->m_pDownloader->SetDownloadUrl(QStringLiteral("http://mirror/second.zip"));
    second->m_pDownloader->SetLocalFileName(QStringLiteral("/downloads/second.zip"));
    EXPECT_TRUE(HasDownloadUrl(QStringLiteral("HTTP://mirror/second.zip")));
    EXPECT_TRUE(HasPath(QStringLiteral("/downloads/SECOND.zip")));
    EXPECT_EQ(rows.FindItemById(second->m_nId), second);

    // Two rows share a text: it stays found until the last of them goes.
    Add(QStringLiteral("http://h/FIRST.zip"));
    const uint64_t firstId = first->m_nId;
    // Row 0 is first. The third row's URL differs from it only in case, so the URL is still found
    // after the removal while first's id is not.
    rows.RemoveItems({0}, false);
    EXPECT_TRUE(HasUrl(QStringLiteral("http://h/first.zip")));
    EXPECT_EQ(rows.FindItemById(firstId), nullptr);

    // A reset forgets the download URL and the file.
    second->m_pDownloader->Reset();
    EXPECT_FALSE(HasDownloadUrl(QStringLiteral("http://mirror/second.zip")));
    EXPECT_FALSE(HasPath(QStringLiteral("/downloads/second.zip")));
    // The reset keeps the row's own URL in the index.
    EXPECT_TRUE(HasUrl(QStringLiteral("http://h/second.zip")));

    const uint64_t secondId = second->m_nId;
    // After the earlier removal, second is row 0 and the "FIRST.zip" row is row 1.
    rows.RemoveItems({0, 1}, false);
    EXPECT_FALSE(HasUrl(QStringLiteral("http://h/second.zip")));
    EXPECT_FALSE(HasUrl(QStringLiteral("http://h/first.zip")));
    EXPECT_EQ(rows.FindItemById(secondId), nullptr);
}

TEST_F(DownloadListIndexTest, AChangeOnAWorkerThreadIsSeenByTheNextLookup)
{
    CDownloadItem* item = Add(QStringLiteral("http://h/a.zip"));
    std::thread worker([item] {
        item->m_pDownloader->SetDownloadUrl(QStringLiteral("http://mirror/a.zip"));
        item->m_pDownloader->SetLocalFileName(QStringLiteral("/downloads/a.zip.vrldownload"));
    });
    worker.join();
    // No event was processed in between.
    EXPECT_TRUE(HasDownloadUrl(QStringLiteral("http://mirror/A.zip")));
    EXPECT_TRUE(HasPath(QStringLiteral("/downloads/a.zip.vrldownload")));

    // A second change of the path must take the old path out of the index, not add the new one
    // beside it.
    std::thread mover([item] { item->m_pDownloader->SetLocalFileName(QStringLiteral("/downloads/a.zip")); });
    mover.join();
    EXPECT_FALSE(HasPath(QStringLiteral("/downloads/a.zip.vrldownload")));
    EXPECT_TRUE(HasPath(QStringLiteral("/downloads/a.zip")));
}

TEST_F(DownloadListIndexTest, TheTextsARealRunLearnsAndRenamesAreFound)
{
    // Needs a local nginx server. If it fails to start, the test stops with the server's error
    // text.
    NginxServer nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorText().toStdString();
    nginx.putFile(QStringLiteral("real.bin"), QByteArray(64 * 1024, 'r'));
    const QString folder = TestEnvironment::root() + QStringLiteral("/index-run");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString url = nginx.url(QStringLiteral("/real.bin"));
    CDownloadItem* item = Add(url, folder);
    CHttpDownloader& download = *item->m_pDownloader;
    // Before the run the download URL is empty, so there is nothing under it to find.
    ASSERT_TRUE(download.GetDownloadUrl().isEmpty());
    EXPECT_FALSE(HasDownloadUrl(url));

    // The worker learns the download URL, writes the partial file and renames it.
    download.Start(false);
    // Waits up to 30 seconds for the worker to stop.
    ASSERT_TRUE(PollUntil([&download] { return !download.IsRunning(); }, 30000));
    ASSERT_EQ(download.GetState(), int(Completed)) << download.GetError().GetText().toStdString();
    const QString file = download.GetLocalFileName();
    ASSERT_TRUE(QFile::exists(file));
    // Upper-case lookups show that the texts learnt during the run went into the case-insensitive
    // indexes.
    EXPECT_TRUE(HasDownloadUrl(url.toUpper()));
    EXPECT_TRUE(HasPath(file.toUpper()));
    // After the rename only the final file name is found, not the partial file's.
    EXPECT_FALSE(HasPath(file + QStringLiteral(".vrldownload")));
    EXPECT_TRUE(HasUrl(url));
}

} // namespace
