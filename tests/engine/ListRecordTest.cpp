/*
 * Checks the download's list record: its exact byte layout, its refusal of cut records and of
 * texts longer than 2083 units, and how loading squares a record with the partial file on disk.
 * Records go through Serialized and Load in memory. ListRecordLoading stores a record with Record
 * and reads it back with Reloaded, so the files written beforehand decide the outcome. The
 * download then resumes from its stub, starts over, keeps a stub failure as its error, or waits
 * only for its rename. PartialFileImport builds a download from a partial file alone.
 */
#include "FileFixture.h"

#include "engine/HttpDownloaderException.h"
#include "engine/InvalidArgException.h"
#include "platform/ArchiveException.h"
#include "platform/BinaryReader.h"
#include "platform/BinaryWriter.h"
#include "platform/FileException.h"

#include <QBuffer>

#include <cerrno>

#include <unistd.h>

namespace {

// One record written out by hand from the record's table: a paused download
// with every kind of field set.
const QByteArray kExampleRecord = QByteArray::fromHex("0B 00 00 00 E8 07 05 00 01 00 06 00 07 00 08 00"
                                                      "09 00 0A 00 E8 07 01 00 02 00 02 00 03 00 04 00"
                                                      "05 00 00 00 0A 00 00 00 68 00 74 00 74 00 70 00"
                                                      "3A 00 2F 00 2F 00 68 00 2F 00 61 00 00 00 00 00"
                                                      "00 00 00 00 01 00 00 00 64 00 01 00 00 00 61 00"
                                                      "07 00 00 00 2F 00 74 00 6D 00 70 00 2F 00 64 00"
                                                      "6C 00 15 00 00 00 2F 00 74 00 6D 00 70 00 2F 00"
                                                      "64 00 6C 00 2F 00 61 00 2E 00 76 00 72 00 6C 00"
                                                      "64 00 6F 00 77 00 6E 00 6C 00 6F 00 61 00 64 00"
                                                      "02 00 00 00 01 00 00 00 01 00 00 00 75 00 01 00"
                                                      "00 00 70 00 01 00 00 00 E8 03 00 00 00 00 00 00"
                                                      "01 00 00 00 00 3C 2B 1A 5E 3D DA 01 80 96 98 00"
                                                      "00 00 00 00");

constexpr qsizetype kDescriptionCountAt = 36 + 24 + 4 + 4; // behind the URL and two empty texts

// Every value here must match kExampleRecord. StoresTheLayoutByteForByte compares the written
// bytes with it, and LoadsEveryFieldBack reads the same values back.
void SetExampleFields(CHttpDownloader& download)
{
    DownloadBuilder(download).SetState(Paused).SetTimeAdded({2024, 5, 1, 6, 7, 8, 9, 10});
    download.SetLastModified({2024, 1, 2, 2, 3, 4, 5, 0});
    DownloadBuilder(download).SetUrl("http://h/a");
    download.SetDescription("d");
    download.SetFileTitle("a");
    DownloadBuilder(download).SetDownloadLocation("/tmp/dl");
    download.SetLocalFileName("/tmp/dl/a.vrldownload");
    download.SetAccessType(Proxy);
    download.SetAuthorization(true, "u", "p");
    DownloadBuilder(download)
        .SetKnownSize(1000)
        .SetAcceptRanges(1)
        .SetDownloadStartingTime(0x01DA3D5E1A2B3C00ULL)
        .SetWholeDownloadTime(10000000);
}

QByteArray Serialized(const CHttpDownloader& download)
{
    BinaryWriter writer;
    download.Serialize(writer);
    return writer.data();
}

// Throws as the loading constructor does.
std::unique_ptr<Row> Load(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryReader reader(&buffer);
    // No owner is passed in; the Row takes the download and becomes its owner, as
    // LoadsEveryFieldBack checks.
    return std::make_unique<Row>(new CHttpDownloader(reader, nullptr));
}

// Returns the cause of the CArchiveException the load throws; a record that loads fails the test.
CArchiveException::Cause LoadFailure(const QByteArray& bytes)
{
    try {
        Load(bytes);
    } catch (const CArchiveException& error) {
        return error.m_cause;
    }
    ADD_FAILURE() << "loaded";
    return CArchiveException::EndOfFile;
}

// The example record with the description replaced by count units of text.
QByteArray WithDescription(int32_t count, const QByteArray& units)
{
    // Keeps the record up to its description count, writes the new count there, and adds the given
    // units. It then skips the old count and the one unit of d, 4 + 2 bytes, before the rest of
    // the record follows unchanged.
    return Patched(kExampleRecord.left(kDescriptionCountAt + 4), kDescriptionCountAt, count)
        + units + kExampleRecord.mid(kDescriptionCountAt + 6);
}

} // namespace

TEST(ListRecord, StoresTheLayoutByteForByte)
{
    // The record is 196 bytes. The download starts with an empty URL, which SetExampleFields
    // replaces.
    ASSERT_EQ(kExampleRecord.size(), 196);
    Row row(new CHttpDownloader(u"", u"/a", nullptr));
    SetExampleFields(row.download);
    EXPECT_EQ(Serialized(row.download), kExampleRecord);
}

TEST(ListRecord, LoadsEveryFieldBack)
{
    // Completed: loaded as it is, with no look at the disk.
    const QByteArray completed = Patched<int32_t>(kExampleRecord, 0, Completed);
    const auto row = Load(completed);
    const CHttpDownloader& d = row->download;
    EXPECT_EQ(d.GetState(), Completed);
    EXPECT_EQ(d.GetTimeAdded(), (SYSTEMTIME{2024, 5, 1, 6, 7, 8, 9, 10}));
    EXPECT_EQ(d.GetLastModified(), (SYSTEMTIME{2024, 1, 2, 2, 3, 4, 5, 0}));
    EXPECT_EQ(d.GetUrl(), "http://h/a");
    EXPECT_EQ(d.GetDescription(), "d");
    EXPECT_EQ(d.GetFileTitle(), "a");
    EXPECT_EQ(d.GetDownloadLocation(), "/tmp/dl");
    EXPECT_EQ(d.GetLocalFileName(), "/tmp/dl/a.vrldownload");
    EXPECT_EQ(d.GetAccessType(), Proxy);
    EXPECT_EQ(d.GetRequestOptions().userName, "u");
    EXPECT_EQ(d.GetRequestOptions().password, "p");
    EXPECT_EQ(d.GetFileSize(), 1000u);
    EXPECT_EQ(d.GetDownloadStartingTime(), 0x01DA3D5E1A2B3C00ULL);
    EXPECT_EQ(d.GetWholeDownloadTime(), 10000000u);
    // A record carries no sections, and a completed download gets none on load.
    EXPECT_EQ(d.GetSectionCount(), 0);
    EXPECT_EQ(d.GetOwner(), static_cast<CDownloadOwner*>(&row->item));
    // Loading a completed record changes nothing, so writing it again gives the same bytes.
    EXPECT_EQ(Serialized(d), completed);
}

TEST(ListRecord, RefusesBrokenRecords)
{
    // Every proper prefix, the empty one included, runs out of bytes, so no field may be missing
    // and no cut point yields a shorter record that passes.
    for (qsizetype length = 0; length < kExampleRecord.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(LoadFailure(kExampleRecord.left(length)), CArchiveException::EndOfFile);
    }
    struct Case
    {
        const char* name;
        int32_t count;
    };
    // Refused from the count alone: nothing is allocated for it.
    for (const Case& c : {Case{"2084 units", 2084}, Case{"-1", -1}, Case{"huge", 0x7FFFFFFF}}) {
        SCOPED_TRACE(c.name);
        // 2084 units are supplied in every case, so the refusal comes from the count and not from
        // running out of bytes.
        QByteArray units(2 * 2084, 'x');
        EXPECT_EQ(LoadFailure(WithDescription(c.count, units)), CArchiveException::BadTextLength);
    }
    // 2083 units, one below the refused count, is the longest text that loads. The state is made
    // Completed so the load does not look at the disk.
    const QByteArray longest = Patched<int32_t>(WithDescription(2083, QByteArray(2 * 2083, 'x')), 0, Completed);
    EXPECT_EQ(Load(longest)->download.GetDescription().size(), 2083);
    // A NUL unit ends a text.
    const QByteArray withNul = WithDescription(3, QByteArray::fromHex("610000006200"));
    // The count still covers all three units, so the reader moves past them to the next field;
    // only the text before the NUL is kept.
    EXPECT_EQ(Load(Patched<int32_t>(withNul, 0, Completed))->download.GetDescription(), "a");
}

// A list the program writes must always load back.
TEST(ListRecord, NeverStoresATextTheLoaderRefuses)
{
    Row row(new CHttpDownloader(u"", u"/a", nullptr));
    SetExampleFields(row.download);
    DownloadBuilder(row.download).SetState(Completed);
    // 2083 units round-trip. One more makes Serialize throw before anything reaches the writer, so
    // no record is written that Load would refuse.
    row.download.SetReferer(QString(2083, u'r'));
    EXPECT_EQ(Load(Serialized(row.download))->download.GetRequestOptions().referer, row.download.GetRequestOptions().referer);

    row.download.SetReferer(row.download.GetRequestOptions().referer + u'r');
    BinaryWriter writer;
    EXPECT_THROW(row.download.Serialize(writer), CArchiveException);
    EXPECT_TRUE(writer.data().isEmpty());
}

class ListRecordLoading : public FileFixture
{
protected:
    // A resumable record of dl/a.zip, 1000 bytes, whose partial file is stored.
    std::unique_ptr<Row> Record(int32_t state, const QString& localFile)
    {
        auto row = Prepared("a.zip", 1000, true);
        row->download.DeleteSections();
        DownloadBuilder(row->download).SetState(state);
        row->download.SetDownloadUrl("http://old/");
        row->download.SetLocalFileName(localFile);
        return row;
    }

    // Round trip through the record only; what the loader then finds on disk decides the result.
    std::unique_ptr<Row> Reloaded(const Row& stored) { return Load(Serialized(stored.download)); }

    QString partial() const { return path("dl/a.zip.vrldownload"); }
};

TEST_F(ListRecordLoading, ResumableDownloadsContinueFromTheirStub)
{
    DownloadStub stub;
    stub.m_strUrl = "http://new/";
    stub.m_nFileSize = 3000;
    stub.m_nSectionCount = 3;
    // Section 0 starts at 0 and has reached 1000, past its end of 999, so it is complete. Section
    // 1 holds 1500 - 1000 = 500 bytes and section 2 none, giving the 1500 bytes expected below.
    stub.m_sections[0] = {1, 0, 1000, 999};
    stub.m_sections[1] = {0, 1000, 1500, 1999};
    stub.m_sections[2] = {0, 2000, 2000, 2999};
    ASSERT_TRUE(WritePartialFile(partial(), 3000, stub.Encode()));
    // Whatever state the list kept, even NeedToPrepare, a partial file with a valid stub brings
    // the download back as Paused. Its URL, size and sections are taken from the stub.
    for (int32_t state : {Paused, Transferring, TransferringFailed, Pausing, FileAllocated, NeedToPrepare}) {
        SCOPED_TRACE(state);
        const auto row = Reloaded(*Record(state, partial()));
        const CHttpDownloader& d = row->download;
        EXPECT_EQ(d.GetState(), Paused);
        EXPECT_EQ(d.GetDownloadUrl(), "http://new/");
        EXPECT_EQ(d.GetFileSize(), 3000u);
        EXPECT_EQ(d.GetDownloadedSize(), 1500u);
        ASSERT_EQ(d.GetSectionCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const CSection& s = SectionAt(d, size_t(i));
            EXPECT_EQ(s.m_pDownloader, &d);
            EXPECT_EQ(s.m_nIndex, i);
            EXPECT_EQ(s.m_nRangeStartInitial, stub.m_sections[i].m_nRangeStartInitial);
            EXPECT_EQ(s.m_nRangeStart, stub.m_sections[i].m_nRangeStart);
            EXPECT_EQ(s.m_nRangeEnd, stub.m_sections[i].m_nRangeEnd);
            EXPECT_EQ(int(s.m_bIsReachedZero), stub.m_sections[i].m_bIsReachedZero);
            EXPECT_FALSE(s.m_bIsUnknownLength);
        }
        EXPECT_TRUE(SectionAt(d, 0).IsComplete());
        EXPECT_EQ(d.GetError().m_nErrorCounter, 0);
    }
}

TEST_F(ListRecordLoading, StubUrlsTooLongForAListKeepTheRecordsUrl)
{
    // Stub URLs of 2084 units or more could not be written back to a list, so the record's own
    // download URL is kept and the download still resumes.
    for (qsizetype length : {2084, 3000}) {
        SCOPED_TRACE(length);
        DownloadStub stub = WorkedExample();
        stub.m_strUrl = QString(length, u'u');
        ASSERT_TRUE(WritePartialFile(partial(), 1000, stub.Encode()));
        const auto row = Reloaded(*Record(Paused, partial()));
        EXPECT_EQ(row->download.GetState(), Paused);
        EXPECT_EQ(row->download.GetDownloadUrl(), "http://old/");
    }
}

TEST_F(ListRecordLoading, AnEmptyFileRestartsItsOneSection)
{
    for (int32_t reachedZero : {0, 1}) {
        SCOPED_TRACE(reachedZero);
        DownloadStub stub;
        stub.m_strUrl = kStubUrl;
        stub.m_nSectionCount = 1;
        stub.m_sections[0].m_bIsReachedZero = reachedZero;
        // The file holds the stub and no data bytes, so the one section starts over with an
        // unknown length, and its reached-zero flag alone decides completion.
        ASSERT_TRUE(WriteAll(partial(), stub.Encode()));
        const auto row = Reloaded(*Record(Paused, partial()));
        ASSERT_EQ(row->download.GetSectionCount(), 1);
        const CSection& section = SectionAt(row->download, 0);
        EXPECT_TRUE(section.m_bIsUnknownLength);
        EXPECT_EQ(section.IsComplete(), reachedZero == 1);
    }
}

TEST_F(ListRecordLoading, WithoutAPartialFile)
{
    // Never allocated: nothing to continue.
    auto stored = Record(PrepairingFailed, "");
    // PrepairingFailed with no local file: the download goes back to preparing but keeps the size
    // it learned.
    auto row = Reloaded(*stored);
    EXPECT_EQ(row->download.GetState(), NeedToPrepare);
    EXPECT_EQ(row->download.GetSectionCount(), 0);
    EXPECT_EQ(row->download.GetFileSize(), 1000u);

    // Gone: back to the start.
    row = Reloaded(*Record(Paused, partial()));
    // A stored partial file that is gone resets the download as Reset would. Size, ranges, title,
    // file and download URL are cleared, the user's URL is kept, and no error is counted.
    const CHttpDownloader& d = row->download;
    EXPECT_EQ(d.GetState(), NeedToPrepare);
    EXPECT_EQ(d.GetFileSize(), 0u);
    EXPECT_FALSE(d.GetAcceptRanges());
    EXPECT_TRUE(d.GetFileTitle().isEmpty());
    EXPECT_TRUE(d.GetLocalFileName().isEmpty());
    EXPECT_TRUE(d.GetDownloadUrl().isEmpty());
    EXPECT_EQ(d.GetUrl(), kStubUrl);
    EXPECT_EQ(d.GetError().m_nErrorCounter, 0);

    // Completed stays, whatever became of its file.
    row = Reloaded(*Record(Completed, path("dl/a.zip")));
    // A completed record keeps its local file name even when no such file exists.
    EXPECT_EQ(row->download.GetState(), Completed);
    EXPECT_EQ(row->download.GetLocalFileName(), path("dl/a.zip"));
}

TEST_F(ListRecordLoading, NotResumableGetsOneSection)
{
    ASSERT_TRUE(WriteAll(partial(), "part"));
    struct Case
    {
        int32_t gotSize;
        uint64_t size;
        bool unknownLength;
        uint64_t end;
    };
    // A known size of 1000 gives one section ending at byte 999. Without a size, or with a size of
    // 0, the section has an unknown length and end 0. Either way it starts at byte 0.
    for (const Case& c : {Case{1, 1000, false, 999}, Case{0, 1000, true, 0}, Case{1, 0, true, 0}}) {
        SCOPED_TRACE(c.gotSize);
        auto stored = Record(Transferring, partial());
        DownloadBuilder(stored->download).SetAcceptRanges(0).SetGotFileSize(c.gotSize).SetFileSize(c.size);
        const auto row = Reloaded(*stored);
        EXPECT_EQ(row->download.GetState(), Paused);
        ASSERT_EQ(row->download.GetSectionCount(), 1);
        const CSection& section = SectionAt(row->download, 0);
        EXPECT_EQ(bool(section.m_bIsUnknownLength), c.unknownLength);
        EXPECT_EQ(section.m_nRangeStartInitial, 0u);
        EXPECT_EQ(section.m_nRangeStart, 0u);
        EXPECT_EQ(section.m_nRangeEnd, c.end);
    }
    // Loading does not truncate or rewrite the old bytes, though the section starts again from 0.
    EXPECT_EQ(ReadAll(partial()), "part");
}

// An unusable stub is the download's problem, not the list's.
TEST_F(ListRecordLoading, StubFailuresStayInTheList)
{
    // The error text the loader is expected to set for an unusable stub.
    const QString invalid = QString::fromUtf8("读取下载的数据失败。 Vandrel 下载文件无效。");
    struct Case
    {
        const char* name;
        int32_t state;
        QByteArray content;
    };
    // The cases are: the stub's section count patched to 9; data one byte longer than the size; a
    // file cut to its 1000 data bytes in a state that does not allow that; the same cut without a
    // complete mark; and a cut one byte too far.
    const Case cases[] = {
        {"9 sections", Paused, QByteArray(1000, 'd') + Patched<uint32_t>(WorkedExampleStub(), 4184, 9)},
        {"length", Paused, QByteArray(1001, 'd') + WorkedExampleStub()},
        // Only a download that had everything may lack its stub, and only when
        // its file was marked complete before the cut.
        {"stub cut", Paused, QByteArray(1000, 'd')},
        {"stub cut, not marked", FinishingFailed, QByteArray(1000, 'd')},
        {"cut too far", FinishingFailed, QByteArray(999, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(partial(), c.content));
        const auto row = Reloaded(*Record(c.state, partial()));
        const CHttpDownloader& d = row->download;
        // The download restarts its preparation but keeps its size, resumability and file name,
        // and the file's bytes are left untouched. The failure lands in the download's error
        // rather than failing the list load.
        EXPECT_EQ(d.GetState(), NeedToPrepare);
        EXPECT_EQ(d.GetError().GetText(), invalid);
        EXPECT_EQ(d.GetSectionCount(), 0);
        EXPECT_EQ(d.GetFileSize(), 1000u);
        EXPECT_TRUE(d.IsResumable());
        EXPECT_EQ(d.GetLocalFileName(), partial());
        EXPECT_EQ(ReadAll(partial()), c.content);
    }
}

// Finishing stopped after the stub was cut and before the rename, whatever
// state the list kept: a file marked complete needs only the rename. One marked
// at another size proves nothing.
TEST_F(ListRecordLoading, FileMarkedCompleteOnlyAwaitsItsRename)
{
    if (!KeepsMarks())
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    ASSERT_TRUE(WriteAll(partial(), QByteArray(1000, 'd')));
    // The mark records 999 while the file holds 1000 bytes, so the file is refused and counted as
    // one error.
    ASSERT_EQ(MarkFileComplete(partial(), 999), 0);
    const auto refused = Reloaded(*Record(FinishingFailed, partial()));
    EXPECT_EQ(int(refused->download.GetState()), NeedToPrepare);
    EXPECT_EQ(refused->download.GetError().m_nErrorCounter, 1);

    // For each of these states, a 1000-byte file marked at 1000 comes back as FinishingFailed,
    // with no sections and no error.
    for (int32_t state : {Transferring, Transferred, Finishing, FinishingFailed}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(WriteAll(partial(), QByteArray(1000, 'd')));
        ASSERT_EQ(MarkFileComplete(partial(), 1000), 0);
        const auto row = Reloaded(*Record(state, partial()));
        EXPECT_EQ(row->download.GetState(), FinishingFailed);
        EXPECT_EQ(row->download.GetSectionCount(), 0);
        EXPECT_EQ(row->download.GetError().m_nErrorCounter, 0);
        // Finish then only renames the partial file to dl/a.zip and drops the mark, leaving the
        // bytes as they were.
        ASSERT_EQ(row->download.Finish(), StepOk);
        EXPECT_EQ(ReadAll(path("dl/a.zip")), QByteArray(1000, 'd'));
        EXPECT_FALSE(IsMarkedComplete(path("dl/a.zip"), 1000)) << "the finished file keeps no mark";
        ASSERT_TRUE(QFile::remove(path("dl/a.zip")));
    }
}

// A rename that fails after the cut (a full disk, a folder the user may no
// longer write) leaves a file the next start from the list finishes.
TEST_F(ListRecordLoading, FailedRenameIsFinishedOnTheNextStart)
{
    if (!KeepsMarks())
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    for (int error : {ENOSPC, EACCES}) {
        SCOPED_TRACE(error);
        // SetRenameForTest takes a function pointer, so the lambda cannot capture; the static
        // carries each case's error into it.
        static int s_error = 0;
        s_error = error;
        CHttpDownloader::SetRenameForTest([](const QString&, const QString&) { return s_error; });
        auto row = Prepared("a.zip", 1000, true);
        ASSERT_TRUE(WritePartialFile(partial(), 1000, WorkedExampleStub()));
        row->download.SetLocalFileName(partial());
        const StepResult result = row->download.Finish();
        // The hook is cleared before any assertion can leave the test, so later tests rename for
        // real.
        CHttpDownloader::SetRenameForTest(nullptr);
        ASSERT_EQ(result, StepFailed);
        // The stub is already cut and the file marked, so only the rename was lost.
        EXPECT_EQ(ReadAll(partial()), QByteArray(1000, 'd'));
        EXPECT_TRUE(IsMarkedComplete(partial(), 1000));

        // This is the state a failed finish leaves in the list. Reloading must then let Finish
        // alone complete the file.
        DownloadBuilder(row->download).SetState(FinishingFailed);
        const auto reloaded = Reloaded(*row);
        EXPECT_EQ(int(reloaded->download.GetState()), FinishingFailed);
        ASSERT_EQ(reloaded->download.Finish(), StepOk);
        EXPECT_EQ(ReadAll(path("dl/a.zip")), QByteArray(1000, 'd'));
        ASSERT_TRUE(QFile::remove(path("dl/a.zip")));
    }
}

// A damaged or crafted list must not turn some other file into a partial file
// the download writes into, cuts or renames.
TEST_F(ListRecordLoading, TakesOnlyItsOwnPartialFile)
{
    const QByteArray valid = QByteArray(1000, 'd') + WorkedExampleStub();
    ASSERT_TRUE(WriteAll(path("dl/notes.txt"), valid));
    ASSERT_TRUE(WriteAll(path("other/a.zip.vrldownload"), valid));
    ASSERT_TRUE(QFile::link(path("other/a.zip.vrldownload"), path("dl/link.vrldownload")));
    ASSERT_TRUE(QDir().mkpath(path("dl/folder.vrldownload")));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("dl/fifo.vrldownload")).constData(), 0600), 0);
    // The stored paths are a file with another name, one in another folder, a link into that
    // folder, a directory, a FIFO and a path leaving dl. Each is dropped without an error, and the
    // download starts over with no local file.
    for (const char* stored : {"dl/notes.txt", "other/a.zip.vrldownload", "dl/link.vrldownload",
                               "dl/folder.vrldownload", "dl/fifo.vrldownload", "dl/../other/a.zip.vrldownload"}) {
        SCOPED_TRACE(stored);
        const auto row = Reloaded(*Record(Paused, path(stored)));
        EXPECT_EQ(row->download.GetState(), NeedToPrepare);
        EXPECT_TRUE(row->download.GetLocalFileName().isEmpty());
        EXPECT_EQ(row->download.GetSectionCount(), 0);
        EXPECT_EQ(row->download.GetError().m_nErrorCounter, 0);
    }
    // The refused files keep their bytes.
    EXPECT_EQ(ReadAll(path("dl/notes.txt")), valid);
    EXPECT_EQ(ReadAll(path("other/a.zip.vrldownload")), valid);

    // Its own file, named in a roundabout way, is taken under its plain name.
    ASSERT_TRUE(WriteAll(partial(), valid));
    // The path is cleaned before the check, so it is stored as dl/a.zip.vrldownload.
    const auto row = Reloaded(*Record(Paused, path("dl/folder.vrldownload/../a.zip.vrldownload")));
    EXPECT_EQ(row->download.GetState(), Paused);
    EXPECT_EQ(row->download.GetLocalFileName(), partial());
}

using PartialFileImport = FileFixture;

TEST_F(PartialFileImport, TakesEverythingFromTheFile)
{
    struct Case
    {
        const char* name;
        const char* title;
    };
    // A .vrldownload suffix, matched in any case, is stripped from the title. Any other name
    // becomes the title whole, and a copy number stays in it.
    const Case cases[] = {
        {"a.zip.(1).vrldownload", "a.zip.(1)"},
        {"movie.part", "movie.part"},
        {"noext", "noext"},
        {"A.VRLDOWNLOAD", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("dl/") + c.name;
        ASSERT_TRUE(WritePartialFile(file, 1000, WorkedExampleStub()));
        Row row(new CHttpDownloader(file, nullptr));
        const CHttpDownloader& d = row.download;
        EXPECT_EQ(d.GetOwner(), static_cast<CDownloadOwner*>(&row.item));
        // The folder is the file's own. URL, size and sections come from the stub, whose second
        // section runs from 500 to 999, and the state is Paused.
        EXPECT_EQ(d.GetDownloadLocation(), path("dl"));
        EXPECT_EQ(d.GetFileTitle(), c.title);
        EXPECT_EQ(d.GetLocalFileName(), file);
        EXPECT_EQ(d.GetState(), Paused);
        EXPECT_EQ(d.GetUrl(), kStubUrl);
        EXPECT_EQ(d.GetDownloadUrl(), kStubUrl);
        EXPECT_TRUE(d.IsResumable());
        EXPECT_EQ(d.GetFileSize(), 1000u);
        ASSERT_EQ(d.GetSectionCount(), 2);
        EXPECT_EQ(SectionAt(d, 1).m_nRangeStartInitial, 500u);
        EXPECT_EQ(SectionAt(d, 1).m_nRangeEnd, 999u);
        // The last-modified time stays empty.
        EXPECT_EQ(d.GetLastModified(), SYSTEMTIME{});
    }
}

TEST_F(PartialFileImport, Refusals)
{
    // An empty path or a bare relative name is refused as an argument, a missing file as a file
    // error, and a file of only zero bytes as a download error.
    EXPECT_THROW(CHttpDownloader(QString(), nullptr), CInvalidArgException);
    EXPECT_THROW(CHttpDownloader(QStringLiteral("a.vrldownload"), nullptr), CInvalidArgException);
    EXPECT_THROW(CHttpDownloader(path("dl/missing.vrldownload"), nullptr), CFileException);
    ASSERT_TRUE(WriteAll(path("dl/short.vrldownload"), QByteArray(4411, '\0')));
    EXPECT_THROW(CHttpDownloader(path("dl/short.vrldownload"), nullptr), CHttpDownloaderException);
    // Without a URL the download could not go on.
    for (qsizetype length : {0, 2084, 2085}) {
        SCOPED_TRACE(length);
        // An empty URL, or one of 2084 units or more that a list could not hold, leaves the
        // download unable to go on, so it is refused.
        DownloadStub stub = WorkedExample();
        stub.m_strUrl = QString(length, u'u');
        ASSERT_TRUE(WritePartialFile(path("dl/a.vrldownload"), 1000, stub.Encode()));
        EXPECT_THROW(CHttpDownloader(path("dl/a.vrldownload"), nullptr), CHttpDownloaderException);
    }
}
