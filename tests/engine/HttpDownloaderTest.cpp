/*
 * Exercises CHttpDownloader without starting a transfer: its constructor's check of the download
 * folder, the progress figures it derives from its sections, its state predicates, Reset, and
 * reads made while another thread rewrites it. Sections are built field by field through
 * AddSection, and hidden state is set through DownloadBuilder, so every expected figure can be
 * traced from the ranges and rates given. The Reset tests run in a temporary tree holding dl,
 * dl/sub, out/deep and a symbolic link dl/link to out/deep, so that stored paths leading out of
 * the download's folder can be tried against real files.
 */
#include "TestRow.h"
#include "engine/HttpDownloader.h"
#include "engine/InvalidArgException.h"
#include "support/DownloadBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <thread>

namespace {

constexpr char16_t kUrl[] = u"http://127.0.0.1:8080/a.bin";

// One section as the tests want it. transferSize has a default, so the four-value brace lists that
// most calls use leave it at 0.
struct SectionSpec
{
    uint64_t initial;
    uint64_t start;
    bool working;
    uint32_t rate;
    uint32_t transferSize = 0;
};

// Numbers the section by the count already held, so sections added in turn get indexes 0, 1, 2 and
// so on. It then points the section back at its download and hands ownership to the download.
void AddSection(CHttpDownloader& download, const SectionSpec& spec)
{
    auto section = std::make_unique<CSection>();
    section->m_pDownloader = &download;
    section->m_nIndex = download.GetSectionCount();
    section->m_nRangeStartInitial = spec.initial;
    section->m_nRangeStart = spec.start;
    section->m_bIsWorking = spec.working;
    section->m_nTransferRate = spec.rate;
    section->m_nTransferSize = spec.transferSize;
    download.AppendSection(std::move(section));
}

// True only when all 7 bytes reached the file. The tests look only at whether the file exists,
// never at its content.
bool WriteFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("partial") == 7;
}

// An item that owns its download, as the list's rows do.
struct Row
{
    // The download takes &item as its owner and the item keeps the pointer, so the download goes
    // with the row's item.
    explicit Row(QStringView folder) { item.m_pDownloader = new CHttpDownloader(kUrl, folder, &item); }
    CHttpDownloader& download() { return *item.m_pDownloader; }
    TestRow item;
};

} // namespace

// Refused here are the empty folder, a single unit, a root of one or two slashes, and a folder
// ending in a slash. After each throw the item's pointer is still null, so a refused download
// leaves nothing attached to its owner.
TEST(HttpDownloader, FolderNeedsTwoUnitsAndNoTrailingSlash)
{
    TestRow item;
    for (const char16_t* folder : {u"", u"/", u"a", u"/tmp/dl/", u"//"}) {
        SCOPED_TRACE(QString::fromUtf16(folder).toStdString());
        EXPECT_THROW(CHttpDownloader(kUrl, folder, &item), CInvalidArgException);
        EXPECT_EQ(item.m_pDownloader, nullptr);
    }
    // A backslash is an ordinary character here; a folder carried over from
    // another system is refused only when a file is to be made in it.
    for (const char16_t* folder : {u"/a", u"/tmp/dl", u"D:\\Dl\\"})
        EXPECT_NO_THROW(CHttpDownloader(kUrl, folder, &item));
}

// A new download starts in NeedToPrepare with the preset access type, no error, no sections and an
// empty last-modified time. Only the time added is taken from the clock.
TEST(HttpDownloader, StartsNewAndClear)
{
    TestRow item;
    const CHttpDownloader download(kUrl, u"/a", &item);
    EXPECT_EQ(download.GetUrl(), QString::fromUtf16(kUrl));
    EXPECT_EQ(download.GetDownloadLocation(), "/a");
    EXPECT_EQ(download.GetOwner(), static_cast<CDownloadOwner*>(&item));
    EXPECT_EQ(download.GetState(), NeedToPrepare);
    EXPECT_EQ(download.GetAccessType(), Preconfig);
    EXPECT_TRUE(download.GetError().GetText().isEmpty());
    EXPECT_EQ(download.GetError().m_nErrorCounter, 0);
    EXPECT_FALSE(download.IsTerminateEventSet());
    EXPECT_EQ(download.GetSectionCount(), 0);
    EXPECT_EQ(download.GetLastModified(), SYSTEMTIME{});
    // The time added is kept as a SYSTEMTIME in local time. Two seconds of slack covers a run that
    // crosses a second boundary.
    const QDateTime added = DateTimeFromSystemTime(download.GetTimeAdded(), Qt::LocalTime);
    EXPECT_LE(std::abs(added.secsTo(QDateTime::currentDateTime())), 2);

    // A null URL yields an empty one rather than a throw, unlike a bad folder.
    EXPECT_TRUE(CHttpDownloader(nullptr, u"/a", &item).GetUrl().isEmpty());
}

TEST(HttpDownloader, DestructionClearsTheItemsPointer)
{
    auto* item = new TestRow;
    item->m_pDownloader = new CHttpDownloader(kUrl, u"/a", item);
    // Deleting the download clears the owner's pointer to it, so an item deleted later does not
    // delete it a second time.
    delete item->m_pDownloader;
    EXPECT_EQ(item->m_pDownloader, nullptr);
    // The item owns its download and deletes it with itself, exactly once.
    item->m_pDownloader = new CHttpDownloader(kUrl, u"/a", item);
    // A section is added so that deleting the item also frees a download that holds sections.
    AddSection(*item->m_pDownloader, {0, 10, true, 5});
    delete item;
}

TEST(HttpDownloader, RemainingTime)
{
    struct Case
    {
        const char* name;
        int32_t state;
        int32_t gotFileSize;
        uint64_t size;
        uint32_t rate0;
        uint32_t rate1;
        bool result;
        uint64_t remaining;
    };
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // kUntouched is a sentinel: every case that returns false must leave the output as it was.
    constexpr uint64_t kUntouched = 0xDEADBEEF;
    constexpr uint32_t kMaxRate = std::numeric_limits<uint32_t>::max();
    // The three sections below hold 600 + 400 + 0 = 1000 bytes. In base, 2000 - 1000 = 1000 bytes
    // at 300 + 200 = 500 B/s take 2 s, returned as 20000000 in units of 100 ns. With 2999, the
    // 1999 bytes take 3.998 s, cut to whole seconds: 30000000. A size below the bytes held yields
    // 0. Rates summed in 64 bits give 2 * kMaxRate, so 10 * 2 * kMaxRate bytes take 10 s. With a
    // rate of 1 the product would overflow, so it stops at the largest whole second that fits.
    const Case cases[] = {
        // 1000 bytes downloaded, 1000 left at 300 + 200 B/s.
        {"base", Transferring, 1, 2000, 300, 200, true, 20000000},
        {"rates still 0", Transferring, 1, 2000, 0, 0, false, kUntouched},
        {"paused", Paused, 1, 2000, 300, 200, false, kUntouched},
        {"size unknown", Transferring, 0, 2000, 300, 200, false, kUntouched},
        {"size 0", Transferring, 1, 0, 300, 200, false, kUntouched},
        {"remainder dropped", Transferring, 1, 2999, 300, 200, true, 30000000},
        {"read past the size", Transferring, 1, 900, 300, 200, true, 0},
        {"rates summed in 64 bits", Transferring, 1, 1000 + 10 * (2 * uint64_t(kMaxRate)), kMaxRate, kMaxRate,
         true, 100000000},
        {"saturates", Transferring, 1, kMax, 1, 0, true, kMax / 10000000 * 10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRow item;
        CHttpDownloader download(kUrl, u"/a", &item);
        DownloadBuilder(download).SetState(c.state).SetGotFileSize(c.gotFileSize).SetFileSize(c.size);
        // The third section is not working, so its rate of 1000 never enters the sum, though its
        // range still counts toward the bytes held.
        AddSection(download, {0, 600, true, c.rate0});
        AddSection(download, {1000, 1400, true, c.rate1});
        AddSection(download, {1500, 1500, false, 1000});
        uint64_t remaining = kUntouched;
        EXPECT_EQ(download.GetRemainingTime(&remaining), c.result);
        EXPECT_EQ(remaining, c.remaining);
    }
    TestRow item;
    const CHttpDownloader download(kUrl, u"/a", &item);
    // A null output pointer throws rather than being skipped.
    EXPECT_THROW(download.GetRemainingTime(nullptr), CInvalidArgException);
}

TEST(HttpDownloader, DownloadedAndTransferSizes)
{
    TestRow item;
    CHttpDownloader download(kUrl, u"/a", &item);
    DownloadBuilder(download).SetState(Transferring);
    EXPECT_EQ(download.GetDownloadedSize(), 0u);
    EXPECT_EQ(download.GetTransferSize(), 0u);

    AddSection(download, {0, 500, true, 0, 64});
    AddSection(download, {1000, 1200, true, 0, 4096});
    AddSection(download, {2000, 2000, false, 0, 128});
    // A damaged stub's start before the section's first byte brings nothing in.
    AddSection(download, {3000, 2000, false, 0, 0});
    // 500 + 200 + 0 + 0 = 700 bytes held. The transfer size counts only working sections, 64 +
    // 4096 = 4160, so the 128 of the stopped section is left out.
    EXPECT_EQ(download.GetDownloadedSize(), 700u);
    EXPECT_EQ(download.GetTransferSize(), 4160u);
    // Outside Transferring the transfer size reads 0, while the bytes held stay as they were.
    DownloadBuilder(download).SetState(Paused);
    EXPECT_EQ(download.GetTransferSize(), 0u);
    EXPECT_EQ(download.GetDownloadedSize(), 700u);

    // With no sections left, the bytes held fall to 0.
    download.DeleteSections();
    EXPECT_EQ(download.GetSectionCount(), 0);
    EXPECT_EQ(download.GetDownloadedSize(), 0u);
}

TEST(HttpDownloader, TransferRateSumsTheWorkingSectionsAndStopsAtItsLargestValue)
{
    constexpr uint32_t kMaxRate = std::numeric_limits<uint32_t>::max();
    TestRow item;
    CHttpDownloader download(kUrl, u"/a", &item);
    AddSection(download, {0, 0, true, 300});
    AddSection(download, {1000, 1000, false, 1000});
    AddSection(download, {2000, 2000, true, 200});
    // 300 + 200 come from the working sections; the stopped section's 1000 is left out.
    EXPECT_EQ(download.GetTransferRate(), 500u);
    AddSection(download, {3000, 3000, true, kMaxRate});
    // Adding kMaxRate would pass the 32-bit range, so the sum is held at kMaxRate instead of
    // wrapping.
    EXPECT_EQ(download.GetTransferRate(), kMaxRate);
}

TEST(HttpDownloader, Predicates)
{
    // The loop starts one value below 0 and ends at kDownloadStateCount, so states outside the
    // range must be neither active nor failed.
    for (int32_t state = -1; state <= kDownloadStateCount; ++state) {
        SCOPED_TRACE(state);
        const bool active = state == 1 || state == 4 || state == 7 || state == 10 || state == 12;
        const bool failed = state == 2 || state == 5 || state == 8 || state == 13;
        EXPECT_EQ(IsActiveState(state), active);
        EXPECT_EQ(IsFailedState(state), failed);
    }
    TestRow item;
    CHttpDownloader download(kUrl, u"/a", &item);
    // IsResumable needs both the server's acceptance of ranges and a known size; each of the four
    // combinations is tried.
    for (int ranges = 0; ranges < 2; ++ranges) {
        for (int size = 0; size < 2; ++size) {
            DownloadBuilder(download).SetAcceptRanges(ranges).SetGotFileSize(size);
            EXPECT_EQ(download.IsResumable(), ranges && size);
        }
    }
}

TEST(HttpDownloader, SectionCompletion)
{
    CSection known;
    known.m_nRangeEnd = 99;
    // With a known length the end is inclusive. Start 99 against end 99 still has one byte to
    // fetch; start 100 has none.
    known.m_nRangeStart = 99;
    EXPECT_FALSE(known.IsComplete());
    known.m_nRangeStart = 100;
    EXPECT_TRUE(known.IsComplete());

    CSection openEnded;
    // With an unknown length the start tells nothing; only the reached-zero flag marks the section
    // complete.
    openEnded.m_bIsUnknownLength = 1;
    openEnded.m_nRangeStart = 5000;
    EXPECT_FALSE(openEnded.IsComplete());
    openEnded.m_bIsReachedZero = 1;
    EXPECT_TRUE(openEnded.IsComplete());
}

class HttpDownloaderReset : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("dl/sub"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("out/deep"));
        // dl/link points at out/deep, so a stored path through it leads out of the download's
        // folder once the kernel follows the link.
        ASSERT_TRUE(QFile::link(path("out/deep"), path("dl/link")));
    }

    QString path(const QString& relative) const { return m_root.path() + "/" + relative; }

    // A download that was prepared and allocated its partial file.
    void Prepare(CHttpDownloader& download, const QString& localFile)
    {
        // Settings that Reset must keep.
        download.SetDescription("desc");
        download.SetAccessType(Proxy);
        download.SetAuthorization(true, "user", "secret");
        download.SetReferer("http://ref/");
        // Progress and file state that Reset must clear. The exceptions are the allocated size and
        // the last stub written size, which DiscardsTheDownloadAndKeepsItsSettings expects kept.
        DownloadBuilder(download)
            .SetState(Paused)
            .SetKnownSize(5000)
            .SetAcceptRanges(1)
            .SetAllocated(5000)
            .SetLastStubWrittenSize(300)
            .SetDownloadStartingTime(133000000000000000ULL)
            .SetWholeDownloadTime(70000000);
        download.SetDownloadUrl("http://127.0.0.1:8080/b.bin");
        download.SetFileTitle("a.zip");
        download.SetLocalFileName(localFile);
        download.SetLastModified(SYSTEMTIME{2024, 3, 2, 5, 10, 20, 30, 40});
        // A set error and a set terminate event let the tests see both cleared or both kept.
        DownloadBuilder(download).Error().SetError(TextId::TransferFailed, u"x");
        DownloadBuilder(download).SetTerminateEvent();
        // Two sections give Reset something to delete.
        AddSection(download, {0, 300, false, 0});
        AddSection(download, {2500, 2500, false, 0});
    }

    QTemporaryDir m_root;
};

TEST_F(HttpDownloaderReset, DiscardsTheDownloadAndKeepsItsSettings)
{
    const QString partial = path("dl/a.zip.vrldownload");
    ASSERT_TRUE(WriteFile(partial));
    Row row(path("dl"));
    CHttpDownloader& download = row.download();
    Prepare(download, partial);
    const SYSTEMTIME added = download.GetTimeAdded();

    download.Reset();

    EXPECT_EQ(row.item.wakes, 1) << "its owner hears that it may no longer rest";
    // The partial file on disk goes along with the in-memory state.
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_EQ(download.GetState(), NeedToPrepare);
    EXPECT_EQ(download.GetFileSize(), 0u);
    EXPECT_EQ(download.GetGotFileSize(), 0);
    EXPECT_EQ(download.GetAcceptRanges(), 0);
    EXPECT_EQ(download.GetDownloadStartingTime(), 0u);
    EXPECT_EQ(download.GetWholeDownloadTime(), 0u);
    EXPECT_TRUE(download.GetFileTitle().isEmpty());
    EXPECT_TRUE(download.GetLocalFileName().isEmpty());
    EXPECT_TRUE(download.GetDownloadUrl().isEmpty());
    EXPECT_TRUE(download.GetError().GetText().isEmpty());
    EXPECT_EQ(download.GetError().m_nErrorCounter, 0);
    EXPECT_EQ(download.GetSectionCount(), 0);
    EXPECT_EQ(download.GetSession(), nullptr);
    EXPECT_FALSE(download.IsTerminateEventSet());

    // What the user chose survives: URL, folder, description, access type, request options and the
    // time added.
    EXPECT_EQ(download.GetUrl(), QString::fromUtf16(kUrl));
    EXPECT_EQ(download.GetDownloadLocation(), path("dl"));
    EXPECT_EQ(download.GetDescription(), "desc");
    EXPECT_EQ(download.GetAccessType(), Proxy);
    EXPECT_EQ(download.GetRequestOptions().useAuthorization, 1);
    EXPECT_EQ(download.GetRequestOptions().userName, "user");
    EXPECT_EQ(download.GetRequestOptions().password, "secret");
    EXPECT_EQ(download.GetRequestOptions().referer, "http://ref/");
    EXPECT_EQ(download.GetTimeAdded(), added);
    EXPECT_EQ(download.GetLastModified(), (SYSTEMTIME{2024, 3, 2, 5, 10, 20, 30, 40}));
    EXPECT_EQ(download.GetAllocated(), 5000u);
    EXPECT_EQ(download.GetLastStubWrittenSize(), 300u);
}

TEST_F(HttpDownloaderReset, ChangesNothingWhileRunning)
{
    const QString partial = path("dl/a.zip.vrldownload");
    ASSERT_TRUE(WriteFile(partial));
    Row row(path("dl"));
    CHttpDownloader& download = row.download();
    Prepare(download, partial);
    // While the download runs, Reset must leave everything as it was: the owner is not woken and
    // the file is kept.
    DownloadBuilder(download).SetRunning(true);

    download.Reset();

    EXPECT_EQ(row.item.wakes, 0);
    EXPECT_TRUE(QFileInfo::exists(partial));
    EXPECT_EQ(download.GetState(), Paused);
    EXPECT_EQ(download.GetFileSize(), 5000u);
    EXPECT_EQ(download.GetFileTitle(), "a.zip");
    EXPECT_EQ(download.GetLocalFileName(), partial);
    EXPECT_EQ(download.GetSectionCount(), 2);
    EXPECT_EQ(download.GetError().m_nErrorCounter, 1);
    EXPECT_TRUE(download.IsTerminateEventSet());
    DownloadBuilder(download).SetRunning(false);
}

// Only a file the download made itself, directly in its folder, is deleted:
// a damaged or crafted list file must not make Reset delete another file.
TEST_F(HttpDownloaderReset, DeletesOnlyTheDownloadsOwnFile)
{
    // Prepare sets the title a.zip. A name counts as the download's own only when it lies directly
    // in dl and is one of these: that title; the title with the partial-file suffix, optionally
    // with a numbered copy before the suffix; or the title with a numbered copy before its
    // extension. A copy number must be positive with no leading zero, and case must match.
    struct Case
    {
        const char* localFile; // the stored path, below the temporary root
        const char* victim;    // the file that path leads to
        bool deleted;
    };
    const Case cases[] = {
        {"dl/a.zip", "dl/a.zip", true},
        {"dl/a.zip.vrldownload", "dl/a.zip.vrldownload", true},
        {"dl/a.zip.(12).vrldownload", "dl/a.zip.(12).vrldownload", true},
        {"dl/a(2).zip", "dl/a(2).zip", true},
        {"dl//sub/../a.zip", "dl/a.zip", true},
        {"dl/other.txt", "dl/other.txt", false},
        {"out/a.zip", "out/a.zip", false},
        {"dl/sub/a.zip", "dl/sub/a.zip", false},
        {"dl/../a.zip", "a.zip", false},
        {"dl/A.ZIP", "dl/A.ZIP", false},
        {"dl/a(0).zip", "dl/a(0).zip", false},
        {"dl/a(02).zip", "dl/a(02).zip", false},
        {"dl/a().zip", "dl/a().zip", false},
        {"dl/a.zip(2)", "dl/a.zip(2)", false},
        {"dl/a.zip.(x).vrldownload", "dl/a.zip.(x).vrldownload", false},
        {"dl/a.zip.vrldownload.bak", "dl/a.zip.vrldownload.bak", false},
        // The kernel resolves "link/.." to the link target's parent; the check
        // and the deletion both use the cleaned path, so that file is safe.
        {"dl/link/../a.zip", "out/a.zip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localFile);
        // The victim is written first and removed afterward, so each case starts with only its own
        // file present.
        ASSERT_TRUE(WriteFile(path(c.victim)));
        Row row(path("dl"));
        Prepare(row.download(), path(c.localFile));
        row.download().Reset();
        EXPECT_EQ(!QFileInfo::exists(path(c.victim)), c.deleted);
        QFile::remove(path(c.victim));
    }
}

// With a relative folder, Reset deletes nothing, even when the stored file matches the download's
// name.
TEST_F(HttpDownloaderReset, KeepsFilesOfARelativeFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root.path()));
    ASSERT_TRUE(WriteFile("dl/a.zip"));
    Row row(u"dl");
    Prepare(row.download(), "dl/a.zip");
    row.download().Reset();
    EXPECT_TRUE(QFileInfo::exists("dl/a.zip"));
    // The working directory is process-wide, so it is put back for the tests that follow.
    QDir::setCurrent(previous);
}

// A title without a dot takes its copy number at the end: README becomes README(3), and that file
// counts as the download's own.
TEST_F(HttpDownloaderReset, DeletesAFinalFileOfATitleWithoutDot)
{
    ASSERT_TRUE(WriteFile(path("dl/README(3)")));
    Row row(path("dl"));
    Prepare(row.download(), path("dl/README(3)"));
    row.download().SetFileTitle("README");
    row.download().Reset();
    EXPECT_FALSE(QFileInfo::exists(path("dl/README(3)")));
}

// The user interface reads progress and names while a worker replaces them
// (ThreadSanitizer reports any unguarded access).
TEST(HttpDownloader, ReadsWhileAWorkerWrites)
{
    TestRow item;
    CHttpDownloader download(kUrl, u"/a", &item);
    DownloadBuilder(download).SetFileSize(10000).SetGotFileSize(1);
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    // The worker rebuilds the sections and swaps the state and file name 2000 times while this
    // thread keeps reading.
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            download.DeleteSections();
            AddSection(download, {0, 100, true, 50, 64});
            AddSection(download, {5000, 5200, true, 50, 64});
            DownloadBuilder(download).SetState(i % 2 ? Transferring : Preparing);
            download.SetLocalFileName(i % 2 ? "/a/x.vrldownload" : "/a/y.vrldownload");
        }
        done = true;
    });
    while (!done) {
        const uint64_t downloaded = download.GetDownloadedSize();
        // Each read must see a whole section list: none, the first alone (100 bytes), or both (100
        // + 200 = 300).
        EXPECT_TRUE(downloaded == 0 || downloaded == 100 || downloaded == 300) << downloaded;
        const uint32_t transferSize = download.GetTransferSize();
        // The transfer size is 0, 64 or 128 for the same reason. It is also 0 whenever the state
        // is Preparing.
        EXPECT_TRUE(transferSize == 0 || transferSize == 64 || transferSize == 128) << transferSize;
        uint64_t remaining = 0;
        // The result is ignored; only the access itself is checked for races.
        download.GetRemainingTime(&remaining);
        const QString name = download.GetLocalFileName();
        EXPECT_TRUE(name.isEmpty() || name.startsWith("/a/")) << name.toStdString();
    }
    worker.join();
}
