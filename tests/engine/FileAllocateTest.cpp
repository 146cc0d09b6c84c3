/*
 * Checks AllocateFile against real files in the fixture's temporary folder. Each test builds a
 * download with Prepared, calls AllocateFile, and inspects what it leaves behind: the partial
 * file's name, size, stub and mode, and the download's error text. The cases cover choosing or
 * reusing a partial-file name and growing the file in blocks that a pause can cut short. They also
 * cover refusing unusable folders and titles, and reporting the system error when creating or
 * reserving fails. Tests that lower a process limit, change the working folder or mount a file
 * system undo that change themselves.
 */
#include "FileFixture.h"

#include "platform/SystemError.h"

#include <QDirIterator>

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <thread>

namespace {

// One mebibyte, 1048576 bytes; block sizes, limits and download sizes below are multiples of it.
constexpr uint64_t kMiB = 1024 * 1024;

// Builds the text the download is expected to show: the fixed message picked by TextId, a space,
// the system's text for code, then the code in parentheses. Only CreateFileFailed is told apart;
// every other TextId gets the allocation message.
QString ErrorText(TextId message, int code)
{
    const char* text = message == TextId::CreateFileFailed ? "创建文件失败。" : "为文件分配空间失败。";
    return QString::fromUtf8(text) + u' ' + GetSystemErrorText(code) + QStringLiteral(" (%1)").arg(code);
}

// Compares the bytes backed by blocks with the file's length, with st_blocks counted in 512-byte
// units. For example, a 5412-byte file holding 8 blocks has only 4096 bytes backed, so it counts
// as sparse. A fully written allocation must not be sparse.
bool IsSparse(const QString& path)
{
    const struct stat status = LinkStatus(path);
    return uint64_t(status.st_blocks) * 512 < uint64_t(status.st_size);
}

// Every entry below folder, relative to it.
QStringList Entries(const QString& folder)
{
    QStringList names;
    // Hidden and system entries and subfolders are included, so that a stray file or link left by
    // a failed allocation shows up; sorting makes two lists comparable.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Bytes in use on the file system that holds path.
uint64_t UsedBytes(const QString& path)
{
    struct statvfs status{};
    if (statvfs(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // Blocks in use are f_blocks minus f_bfree, scaled by the fragment size f_frsize.
    return uint64_t(status.f_blocks - status.f_bfree) * status.f_frsize;
}

} // namespace

using AllocateFile = FileFixture;

// The dl folder is removed first, so the allocation must create it.
TEST_F(AllocateFile, WritesTheStubBehindTheData)
{
    ASSERT_TRUE(QDir(path("dl")).removeRecursively());
    auto row = Prepared("f.bin", 1000, true);
    ASSERT_EQ(row->download.AllocateFile(), StepOk);

    // The folder is made as needed.
    const QString partial = path("dl/f.bin.vrldownload");
    EXPECT_EQ(row->download.GetLocalFileName(), partial);
    const QByteArray content = ReadAll(partial);
    // 5412 is 1000 zeroed data bytes plus the 4412-byte stub of WorkedExampleStub; GetAllocated
    // reports the same total.
    ASSERT_EQ(content.size(), 5412);
    EXPECT_EQ(content.left(1000), QByteArray(1000, '\0'));
    EXPECT_EQ(content.mid(1000), WorkedExampleStub());
    EXPECT_EQ(row->download.GetAllocated(), 5412u);
    // Not sparse: the space is actually written, not just reserved by setting a length.
    EXPECT_FALSE(IsSparse(partial));
    EXPECT_EQ(row->download.GetError().m_nErrorCounter, 0);
}

// A resumable download of size 0 still gets a stub, holding only the URL and one section; a
// non-resumable download gets an empty file.
TEST_F(AllocateFile, OnlyAResumableDownloadHasAStub)
{
    struct Case
    {
        const char* name;
        uint64_t size;
        bool resumable;
        QByteArray content;
    };
    DownloadStub empty;
    empty.m_strUrl = kStubUrl;
    empty.m_nSectionCount = 1;
    const Case cases[] = {
        {"resumable, size 0", 0, true, empty.Encode()},
        {"not resumable", 1000, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stale partial file of the download is emptied, not appended to.
        const QString partial = path("dl/a.vrldownload");
        ASSERT_TRUE(WriteAll(partial, "stale content"));
        auto row = Prepared("a", c.size, c.resumable);
        // Naming the stale file makes the allocation reuse it under the same name instead of
        // picking a fresh one.
        row->download.SetLocalFileName(partial);
        ASSERT_EQ(row->download.AllocateFile(), StepOk);
        EXPECT_EQ(row->download.GetLocalFileName(), partial);
        EXPECT_EQ(ReadAll(partial), c.content);
    }
}

TEST_F(AllocateFile, GrowsInBlocksAndStopsBetweenThem)
{
    // 250 MiB is more than two blocks of 100 MiB, so this first run must cross block boundaries;
    // it ends at kSize + 4412 bytes.
    constexpr uint64_t kSize = 250 * kMiB;
    auto row = Prepared("big", kSize, true);
    ASSERT_EQ(row->download.AllocateFile(), StepOk);
    const QString partial = row->download.GetLocalFileName();
    EXPECT_EQ(QFileInfo(partial).size(), qint64(kSize + 4412));
    EXPECT_EQ(row->download.GetAllocated(), kSize + 4412);
    EXPECT_FALSE(IsSparse(partial));
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(kSize));
    // The stub starts right after the data: the six bytes at offset kSize must equal the first six
    // of WorkedExampleStub.
    EXPECT_EQ(file.read(6), QByteArray::fromHex("565244000200"));
    file.close();
    // Removed so the second run starts with no partial file, and its cleanup can be checked as an
    // empty dl.
    ASSERT_TRUE(QFile::remove(partial));

    // A pause is seen after the first block of 100 MiB, and leaves no file.
    DownloadBuilder(row->download).SetTerminateEvent();
    // With the terminate event set before the call, the first block is still written; only then
    // does allocation stop, delete the file and clear its name. A stop is not an error, so the
    // counter stays 0.
    EXPECT_EQ(row->download.AllocateFile(), StepStopped);
    EXPECT_EQ(row->download.GetAllocated(), 100 * kMiB);
    EXPECT_TRUE(row->download.GetLocalFileName().isEmpty());
    EXPECT_TRUE(Entries(path("dl")).isEmpty());
    EXPECT_EQ(row->download.GetError().m_nErrorCounter, 0);
}

TEST_F(AllocateFile, TakesTheNextFreeNameAndLeavesOthersAlone)
{
    // Here a.zip.vrldownload holds other content and a.zip.(1).vrldownload is a link, so the first
    // free name is a.zip.(2).vrldownload.
    ASSERT_TRUE(WriteAll(path("dl/a.zip.vrldownload"), "X"));
    // A dangling link counts as taken and is never followed.
    ASSERT_TRUE(QFile::link(path("other/victim"), path("dl/a.zip.(1).vrldownload")));
    auto row = Prepared("a.zip", 1000, true);
    ASSERT_EQ(row->download.AllocateFile(), StepOk);
    EXPECT_EQ(row->download.GetLocalFileName(), path("dl/a.zip.(2).vrldownload"));
    EXPECT_EQ(ReadAll(path("dl/a.zip.vrldownload")), "X");
    EXPECT_TRUE(S_ISLNK(LinkStatus(path("dl/a.zip.(1).vrldownload")).st_mode));
    // The link's target still not existing shows that nothing was opened through the link.
    EXPECT_FALSE(QFileInfo::exists(path("other/victim")));
}

// A damaged or crafted record must not make the allocation truncate a file the
// download did not make.
TEST_F(AllocateFile, ReusesOnlyItsOwnPartialFile)
{
    // The victim is reached only through dl/link.vrldownload; every case checks it still reads
    // "keep".
    ASSERT_TRUE(WriteAll(path("other/victim"), "keep"));
    ASSERT_TRUE(QFile::link(path("other/victim"), path("dl/link.vrldownload")));
    struct Case
    {
        const char* stored;     // the partial-file name the download carries
        const char* existing;   // a file made there first, or null
        const char* allocated;  // the partial file it gets
    };
    // A stored name is reused when it lies in dl after ".." is resolved, ends in .vrldownload in
    // any letter case, and is a regular file. A missing file, another extension, another folder or
    // a link all fall back to a.zip.vrldownload.
    const Case cases[] = {
        {"dl/a.zip.(3).vrldownload", "dl/a.zip.(3).vrldownload", "dl/a.zip.(3).vrldownload"},
        {"dl/OLD.VRLDOWNLOAD", "dl/OLD.VRLDOWNLOAD", "dl/OLD.VRLDOWNLOAD"},
        {"dl/sub/../a.zip.(3).vrldownload", "dl/a.zip.(3).vrldownload", "dl/a.zip.(3).vrldownload"},
        {"dl/gone.vrldownload", nullptr, "dl/a.zip.vrldownload"},
        {"dl/notes.txt", "dl/notes.txt", "dl/a.zip.vrldownload"},
        {"other/a.zip.vrldownload", "other/a.zip.vrldownload", "dl/a.zip.vrldownload"},
        {"dl/link.vrldownload", nullptr, "dl/a.zip.vrldownload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.existing) {
            ASSERT_TRUE(WriteAll(path(c.existing), "foreign"));
        }
        auto row = Prepared("a.zip", 1000, true);
        row->download.SetLocalFileName(path(c.stored));
        ASSERT_EQ(row->download.AllocateFile(), StepOk);
        EXPECT_EQ(row->download.GetLocalFileName(), path(c.allocated));
        EXPECT_EQ(QFileInfo(path(c.allocated)).size(), 5412);
        // A reused stored file is overwritten by the allocation, so only a foreign file under a
        // different name is checked for being unchanged.
        if (c.existing && QString(c.existing) != c.allocated) {
            EXPECT_EQ(ReadAll(path(c.existing)), "foreign");
        }
        EXPECT_EQ(ReadAll(path("other/victim")), "keep");
        // Removing the allocation frees its name for the next case; that lets the third case reuse
        // a.zip.(3).vrldownload.
        QFile::remove(path(c.allocated));
    }
}

// A partial file that finishing had marked complete is made anew without the
// mark: a stop while it grows could leave it at the file's length.
TEST_F(AllocateFile, APartialFileMadeAnewIsNotMarkedComplete)
{
    if (!KeepsMarks())
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    const QString partial = path("dl/a.zip.vrldownload");
    ASSERT_TRUE(WriteAll(partial, QByteArray(1000, 'd')));
    // The old partial file is marked complete at 1000 bytes, the way finishing marks it.
    ASSERT_EQ(MarkFileComplete(partial, 1000), 0);
    auto row = Prepared("a.zip", 1000, true);
    row->download.SetLocalFileName(partial);
    ASSERT_EQ(row->download.AllocateFile(), StepOk);
    ASSERT_EQ(row->download.GetLocalFileName(), partial);
    // Cutting the file to 1000 bytes mimics a stop that leaves it at the data length; the old mark
    // must not make it pass as finished.
    ASSERT_TRUE(QFile::resize(partial, 1000));
    EXPECT_FALSE(IsMarkedComplete(partial, 1000));
}

TEST_F(AllocateFile, RefusesAFolderOrTitleItCannotUse)
{
    const QString previous = QDir::currentPath();
    // With the working folder at other, a relative folder such as dl would land in other/dl and
    // show up in the last check.
    ASSERT_TRUE(QDir::setCurrent(path("other")));
    struct Case
    {
        const char* folder;
        const char* title;
    };
    // The cases are an empty folder, a Windows-style path (relative on POSIX), a relative folder,
    // the root folder, and "*", which keeps the fixture's folder but gives an empty title. Each
    // must fail with EINVAL and create nothing.
    for (const Case& c : {Case{"", "a.zip"}, Case{"D:\\Dl", "a.zip"}, Case{"dl", "a.zip"}, Case{"/", "a.zip"},
                          Case{"*", ""}}) {
        SCOPED_TRACE(c.folder);
        auto row = Prepared(c.title, 1000, true);
        if (QString(c.folder) != "*")
            DownloadBuilder(row->download).SetDownloadLocation(c.folder);
        EXPECT_EQ(row->download.AllocateFile(), StepFailed);
        EXPECT_EQ(row->download.GetError().GetText(), ErrorText(TextId::CreateFileFailed, EINVAL));
        EXPECT_TRUE(row->download.GetLocalFileName().isEmpty());
    }
    // The old working folder is restored so that later tests resolve relative paths as before.
    QDir::setCurrent(previous);
    EXPECT_TRUE(Entries(path("other")).isEmpty());
    EXPECT_TRUE(Entries(path("dl")).isEmpty());
}

TEST_F(AllocateFile, ReportsTheSystemError)
{
    // The folder cannot be made where a file has its name.
    ASSERT_TRUE(WriteAll(path("other/file"), "file"));
    auto row = Prepared("a.zip", 1000, true);
    // Here other/file is a regular file, so creating the download folder at that path fails with
    // ENOTDIR and must leave the file as it was.
    DownloadBuilder(row->download).SetDownloadLocation(path("other/file"));
    EXPECT_EQ(row->download.AllocateFile(), StepFailed);
    EXPECT_EQ(row->download.GetError().GetText(), ErrorText(TextId::CreateFileFailed, ENOTDIR));
    EXPECT_EQ(ReadAll(path("other/file")), "file");
}

// No space to reserve: shown at allocation, with no partial file left.
// A file-size limit refuses the reservation the way a full disk does.
TEST_F(AllocateFile, ReportsAFailedReservation)
{
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // The 1 MiB soft limit is below the 10 MiB download, so the reservation fails partway.
    limited.rlim_cur = 1 * kMiB;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    auto row = Prepared("a.zip", 10 * kMiB, true);
    const StepResult result = row->download.AllocateFile();

    // The limit and the signal handler are restored right after the call, before the checks, so
    // nothing else runs under the 1 MiB limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, StepFailed);
    EXPECT_EQ(row->download.GetError().GetText(), ErrorText(TextId::AllocateFileFailed, EFBIG));
    EXPECT_TRUE(row->download.GetLocalFileName().isEmpty());
    EXPECT_TRUE(Entries(path("dl")).isEmpty());
}

// A size the disk cannot hold fails before anything is reserved: filling the
// disk first would make every other writer on it fail meanwhile.
TEST_F(AllocateFile, RefusesASizeBeyondTheFreeSpaceWithoutFillingTheDisk)
{
    const QString small = path("small");
    ASSERT_TRUE(QDir().mkpath(small));
    // Mounting needs privileges the test run may lack; without them the test is skipped.
    if (mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=400m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << strerror(errno);
    // MNT_DETACH detaches the file system even if something still holds a file open there.
    const auto unmount = qScopeGuard([&] { umount2(QFile::encodeName(small).constData(), MNT_DETACH); });

    const uint64_t before = UsedBytes(small);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> most{before};
    // Polls the used bytes for the whole call and keeps the largest value seen, so space taken
    // even briefly shows up as most exceeding before.
    std::thread sampler([&] {
        while (!done) {
            most = std::max<uint64_t>(most, UsedBytes(small));
            std::this_thread::yield();
        }
    });
    // 1024 MiB cannot fit in the 400 MiB file system, so the refusal must come before any data are
    // written.
    auto row = Prepared("big.bin", 1024 * kMiB, true);
    DownloadBuilder(row->download).SetDownloadLocation(small);
    const StepResult result = row->download.AllocateFile();
    // done is set only after AllocateFile returns, so the sampling covers the whole call.
    done = true;
    sampler.join();

    EXPECT_EQ(result, StepFailed);
    EXPECT_EQ(row->download.GetError().GetText(), ErrorText(TextId::AllocateFileFailed, ENOSPC));
    EXPECT_LE(most.load(), before);
    EXPECT_EQ(row->download.GetAllocated(), 0u);
    EXPECT_TRUE(row->download.GetLocalFileName().isEmpty());
    EXPECT_TRUE(Entries(small).isEmpty());

    // What fits is allocated as ever.
    row = Prepared("fits.bin", 120 * kMiB, true);
    DownloadBuilder(row->download).SetDownloadLocation(small);
    ASSERT_EQ(row->download.AllocateFile(), StepOk) << row->download.GetError().GetText().toStdString();
    EXPECT_EQ(QFileInfo(row->download.GetLocalFileName()).size(), qint64(120 * kMiB + 4412));
    EXPECT_FALSE(IsSparse(row->download.GetLocalFileName()));
}
