/*
 * Tests the whole life of a download run against a local nginx server and a scripted fault server:
 * full multi-section downloads, information-only runs, pausing and resuming through the stub
 * stored after the file's bytes, how a size is split into sections, refused section counts, worker
 * launches that fail, retries while preparing, and races between pause requests and a run's end.
 * Each test builds an item through the fixture, drives it to a final state, then checks the
 * notices the sink recorded, the file on disk, the downloader's counters and the Range headers the
 * server logged. Settings are changed with set() before the download that should see them starts.
 */
#include "NginxRunFixture.h"
#include "engine/DownloadStub.h"
#include "engine/InvalidArgException.h"
#include "platform/StringTable.h"
#include "platform/SystemError.h"
#include "support/DownloadBuilder.h"
#include "support/NginxServer.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <map>
#include <span>
#include <system_error>
#include <thread>

namespace {

// 1048576 bytes; the 64 MiB test below expects eight sections of 8388608 bytes each.
constexpr int kMiB = 1 << 20;

// Collects the Range header of every logged request and sorts them, so the sections' requests
// compare the same in whatever order they reached the server; the request without a range shows up
// as an empty entry, which sorts first.
QStringList Ranges(const QList<NginxServer::LogEntry>& log)
{
    QStringList ranges;
    for (const NginxServer::LogEntry& entry : log)
        ranges << entry.range;
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// A download whose workers cannot be created from the failAt-th on (0: never).
class FailingLaunchDownload : public CHttpDownloader
{
public:
    using CHttpDownloader::CHttpDownloader;

    // The 1-based launch from which LaunchWorker throws, with 0 turning the failure off; launches
    // counts every call, including those that throw.
    std::atomic<int> failAt{0};
    std::atomic<int> launches{0};

protected:
    void LaunchWorker(bool isFirst) override
    {
        // With failAt 3, launches 1 and 2 start real workers and launch 3 and every later one
        // throw std::system_error with EAGAIN.
        const int launch = ++launches;
        if (failAt != 0 && launch >= failAt)
            throw std::system_error(EAGAIN, std::generic_category());
        CHttpDownloader::LaunchWorker(isFirst);
    }
};

// The ranges of equal sections, with the overlap taken off that a section asks
// for when it starts only after the section before it has finished (which a
// loaded machine shows now and then); overlapBytes adds up what it took.
QStringList WithoutLateOverlaps(QStringList ranges, uint64_t sectionSize, uint64_t& overlapBytes)
{
    // Captures the first and last byte of "bytes=first-last"; an entry that does not match, such
    // as the empty one, gets first 0 and is left as it is unless sectionSize equals the overlap.
    static const QRegularExpression kRange(u"^bytes=(\\d+)-(\\d+)$"_qs);
    constexpr uint64_t kOverlap = 64 * 1024;
    for (QString& range : ranges) {
        const QRegularExpressionMatch match = kRange.match(range);
        const uint64_t first = match.hasMatch() ? match.captured(1).toULongLong() : 0;
        // With 8 MiB sections, a late section 1 asks for bytes=8323072-16777215; 8323072 % 8388608
        // is 8388608 - 65536, so the entry becomes bytes=8388608-16777215 and 65536 is added to
        // overlapBytes.
        if (first % sectionSize == sectionSize - kOverlap) {
            overlapBytes += kOverlap;
            range = u"bytes=%1-%2"_qs.arg(first + kOverlap).arg(match.captured(2));
        }
    }
    // Sorted again because a rewritten start can move an entry.
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

} // namespace

class RunLifecycleTest : public NginxRunFixture
{
protected:
    // Runs once before the suite's tests; the /slow/ location limits each connection to about 1 MB
    // per second, so files of several MiB take seconds and a pause can land while the sections
    // still transfer.
    static void SetUpTestSuite()
    {
        StartNginx([](NginxServer& nginx) {
            nginx.addLocation(u"location /slow/ { limit_rate 1m; }"_qs);
        });
    }

    // A file on nginx and a row that downloads it.
    static ItemPtr serve(const QString& path, const QByteArray& body)
    {
        // Puts the body on nginx under path and returns a row whose download points at that path's
        // URL.
        s_nginx->putFile(path, body);
        return makeItem(s_nginx->url(u'/' + path));
    }
};

TEST_F(RunLifecycleTest, EightSectionsGiveTheSameFileAndTwoNotices)
{
    const QByteArray body = pattern(64 * kMiB);
    const auto item = serve(u"big.bin"_qs, body);
    CHttpDownloader& download = *item->m_pDownloader;
    const uint64_t usage = dataUsage();

    // The error text is printed only when the run ends in some other state.
    ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();

    const std::vector<RecordingSink::Notice> notices = sink().notices();
    // A full run posts exactly two notices, FileAllocated and then Completed, and the second one
    // no longer says it is running.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].state, FileAllocated);
    EXPECT_EQ(notices[1].state, Completed);
    EXPECT_EQ(notices[1].itemId, item->m_nId);
    EXPECT_FALSE(notices[1].running);
    EXPECT_EQ(download.GetLocalFileName(), folder() + u"/big.bin"_qs);
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
    EXPECT_EQ(folderEntries(), QStringList{u"big.bin"_qs});
    uint64_t overlapBytes = 0;
    // Nine entries: the unranged request and one 8 MiB range per section. The sort is by text, so
    // bytes=8388608-16777215 comes last, after bytes=58720256-67108863.
    EXPECT_EQ(WithoutLateOverlaps(Ranges(s_nginx->accessLogFor(u"/big.bin"_qs, 9)), 8 * kMiB, overlapBytes),
              (QStringList{u""_qs, u"bytes=0-8388607"_qs, u"bytes=16777216-25165823"_qs,
                           u"bytes=25165824-33554431"_qs, u"bytes=33554432-41943039"_qs,
                           u"bytes=41943040-50331647"_qs, u"bytes=50331648-58720255"_qs,
                           u"bytes=58720256-67108863"_qs, u"bytes=8388608-16777215"_qs}));
    EXPECT_EQ(download.GetThreadsRunning(), 8);
    EXPECT_EQ(download.GetThreadsDone(), 8);
    EXPECT_EQ(download.GetThreadsFailed(), 0);
    EXPECT_GT(download.GetWholeDownloadTime(), 0u);
    // The data usage grows by the file's size plus exactly the bytes that late sections asked for
    // twice, as summed by WithoutLateOverlaps.
    EXPECT_EQ(dataUsage() - usage, uint64_t(body.size()) + overlapBytes);
}

TEST_F(RunLifecycleTest, InformationRunPreparesAndPostsNothing)
{
    const auto item = serve(u"info.bin"_qs, pattern(3 * kMiB));
    CHttpDownloader& download = *item->m_pDownloader;

    // Start(true) runs only the preparation: the state becomes Prepared and no notice is posted.
    download.Start(true);
    ASSERT_TRUE(waitUntilIdle(download));

    EXPECT_TRUE(sink().notices().empty());
    EXPECT_EQ(download.GetState(), Prepared);
    // 3 MiB gives three sections, yet nothing is written to the folder and only the unranged
    // request reaches the server.
    EXPECT_EQ(download.GetSectionCount(), 3);
    EXPECT_TRUE(folderEntries().isEmpty());
    // The run's starting time is set while its whole download time stays 0, since no transfer took
    // place.
    EXPECT_EQ(download.GetWholeDownloadTime(), 0u);
    EXPECT_NE(download.GetDownloadStartingTime(), 0u);
    EXPECT_EQ(Ranges(s_nginx->accessLogFor(u"/info.bin"_qs)), QStringList{u""_qs});
}

TEST_F(RunLifecycleTest, PausedDownloadKeepsItsProgressInTheStubAndResumes)
{
    const QByteArray body = pattern(8 * kMiB);
    const auto item = serve(u"slow/paused.bin"_qs, body);
    CHttpDownloader& download = *item->m_pDownloader;
    download.Start(false);
    // Pausing only after bytes have arrived gives the stub some progress to record.
    ASSERT_TRUE(waitFor([&] { return download.GetDownloadedSize() > 0; }));
    download.RequestPause();
    ASSERT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Paused);

    const QByteArray partial = readFile(download.GetLocalFileName());
    // The paused file holds the whole body's length followed by exactly DownloadStub::kSize bytes
    // of stub.
    ASSERT_EQ(partial.size(), body.size() + qsizetype(DownloadStub::kSize));
    DownloadStub stub;
    ASSERT_TRUE(stub.Decode(partial.sliced(body.size())));
    EXPECT_EQ(stub.m_strUrl, download.GetDownloadUrl());
    ASSERT_EQ(stub.m_nSectionCount, 8u);
    uint64_t recorded = 0;
    // For each of the eight sections, the bytes from its initial start up to its current start are
    // on disk and must equal the body's; their sum must equal the downloaded size.
    for (const DownloadStubSection& section : std::span(stub.m_sections.data(), 8)) {
        const qsizetype from = qsizetype(section.m_nRangeStartInitial);
        const qsizetype done = qsizetype(section.m_nRangeStart) - from;
        EXPECT_TRUE(partial.sliced(from, done) == body.sliced(from, done));
        recorded += uint64_t(done);
    }
    EXPECT_GT(recorded, 0u);
    EXPECT_EQ(recorded, download.GetDownloadedSize());

    // Each section asks for its rest and, to compare, for up to 64 KiB before it
    // that are on disk: its own, or while it has none its predecessor's once
    // that is complete.
    QStringList expected;
    for (uint32_t i = 0; i < stub.m_nSectionCount; ++i) {
        const DownloadStubSection& section = stub.m_sections[i];
        // A section whose start has passed its end is complete and sends no request when resumed.
        if (section.m_nRangeStart > section.m_nRangeEnd)
            continue;
        uint64_t onDisk = section.m_nRangeStart - section.m_nRangeStartInitial;
        // A section with nothing on disk whose predecessor is complete may compare against the
        // predecessor's bytes: the distance between the two initial starts, 1 MiB here, of which
        // at most 64 KiB is asked for.
        if (onDisk == 0 && i > 0 && stub.m_sections[i - 1].m_nRangeStart > stub.m_sections[i - 1].m_nRangeEnd)
            onDisk = section.m_nRangeStartInitial - stub.m_sections[i - 1].m_nRangeStartInitial;
        // For example, a section that resumes at 2 MiB + 100000 with 100000 bytes done asks for
        // bytes=2097152-..., since min(100000, 65536) takes 65536 back: bytes=2131616-... exactly.
        expected << u"bytes=%1-%2"_qs.arg(section.m_nRangeStart - std::min<uint64_t>(onDisk, 64 * 1024))
                        .arg(section.m_nRangeEnd);
    }
    std::sort(expected.begin(), expected.end());
    // The entry for the unranged request that the log also shows.
    expected.prepend(QString());
    // The entries logged so far are counted so that sliced(logged) keeps only the resumed run's
    // requests.
    const qsizetype logged = s_nginx->accessLogFor(u"/slow/paused.bin"_qs, 9).size();
    ASSERT_EQ(runToEnd(*item), Completed);
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
    EXPECT_EQ(Ranges(s_nginx->accessLogFor(u"/slow/paused.bin"_qs, int(logged + expected.size())).sliced(logged)),
              expected);
}

// While eight sections run, the stub on disk never falls further behind the
// bytes written than the rewrite interval allows (the interval once for the
// rewrite itself, once more for the sections' own looks, and a read each).
TEST_F(RunLifecycleTest, StubKeepsUpWithTheRunWithinItsInterval)
{
    // The stub is rewritten every 512 KiB written.
    constexpr uint64_t kEvery = 512 * 1024;
    set(&CAppSettingsBase::UpdateDownloadStubEvery, int32_t(kEvery));
    const QByteArray body = pattern(16 * kMiB);
    const auto item = serve(u"slow/tracked.bin"_qs, body);
    CHttpDownloader& download = *item->m_pDownloader;
    // 2 × 512 KiB plus one transfer buffer for each of the eight sections, as the comment above
    // the test explains.
    const uint64_t bound = 2 * kEvery + 8 * uint64_t(SettingLoad(settings().MaxTransferBufferSize));
    uint64_t recordedMidRun = 0;
    download.Start(false);
    // Looks at the file every 20 ms until the run posts its final state; waitForFinal returns a
    // negative value while there is none.
    while (sink().waitForFinal(item->m_nId, 20) < 0) {
        const uint64_t written = download.GetDownloadedSize();
        QFile file(download.GetLocalFileName());
        DownloadStub stub;
        // A stub read while it is being rewritten does not decode; the next look will.
        if (!file.open(QIODevice::ReadOnly) || file.size() != body.size() + qsizetype(DownloadStub::kSize)
            || !file.seek(body.size()) || !stub.Decode(file.read(DownloadStub::kSize)))
            continue;
        uint64_t recorded = 0;
        // Sums the bytes each section's stub entry records as done.
        for (const DownloadStubSection& section : std::span(stub.m_sections.data(), stub.m_nSectionCount))
            recorded += section.m_nRangeStart - section.m_nRangeStartInitial;
        // What the download reports as written may run ahead of the stub by less than the bound.
        EXPECT_LT(written, recorded + bound);
        recordedMidRun = std::max(recordedMidRun, recorded);
    }
    EXPECT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Completed);
    // At least one stub read mid-run recorded 512 KiB or more, so the bound was tested against a
    // stub that had been rewritten.
    EXPECT_GE(recordedMidRun, kEvery);
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
}

// Eight sections of which three are complete: the run does not prepare again,
// five workers take a section and the sixth finds none. Each asks again for its
// own bytes, to compare them.
TEST_F(RunLifecycleTest, ResumedDownloadRunsOneWorkerPerSectionLeftAndOneMore)
{
    // Eight sections of 4096 bytes, 32768 bytes in all.
    constexpr qsizetype kShare = 4096;
    const QByteArray body = pattern(8 * kShare);
    const auto item = serve(u"chain.bin"_qs, body);
    CHttpDownloader& download = *item->m_pDownloader;
    // With ranges accepted and the size known the run has nothing to prepare.
    DownloadBuilder(download).SetAcceptRanges(1).SetGotFileSize(1).SetFileSize(uint64_t(body.size()));
    download.SetDownloadUrl(download.GetUrl());
    download.SetFileTitle(u"chain.bin"_qs);
    const QString partialPath = folder() + u"/chain.bin.vrldownload"_qs;
    download.SetLocalFileName(partialPath);
    // Zero-filled, with room for the stub after the body.
    QByteArray partial(body.size() + DownloadStub::kSize, '\0');
    for (int i = 0; i < 8; ++i) {
        // Sections 0 to 2 hold all of their 4096 bytes, the other five only their first 1000.
        const qsizetype done = i < 3 ? kShare : 1000;
        partial.replace(i * kShare, done, body.sliced(i * kShare, done));
        auto section = std::make_unique<CSection>();
        section->m_pDownloader = &download;
        section->m_nIndex = i;
        section->m_nRangeStartInitial = uint64_t(i * kShare);
        // The section resumes right after the bytes already written; for i 3 it starts at 12288 +
        // 1000 = 13288.
        section->m_nRangeStart = uint64_t(i * kShare + done);
        section->m_nRangeEnd = uint64_t((i + 1) * kShare - 1);
        download.AppendSection(std::move(section));
    }
    QDir().mkpath(folder());
    QFile file(partialPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(partial) == partial.size());
    file.close();
    // Paused, so the run resumes the sections as they are.
    DownloadBuilder(download).SetState(Paused);

    ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();

    // The only notice is Completed; no FileAllocated is posted because the file is already there.
    EXPECT_EQ(sink().statesOf(item->m_nId), std::vector<int32_t>{Completed});
    // Six workers: one for each of the five unfinished sections, and one more that finds no
    // section left.
    EXPECT_EQ(download.GetThreadsRunning(), 6);
    EXPECT_EQ(download.GetThreadsDone(), 6);
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
    // Each section goes back over its 1000 bytes on disk, min(1000, 65536), so section 3 asks for
    // bytes=12288-16383 and not from 13288.
    EXPECT_EQ(Ranges(s_nginx->accessLogFor(u"/chain.bin"_qs, 6)),
              (QStringList{QString(), u"bytes=12288-16383"_qs, u"bytes=16384-20479"_qs, u"bytes=20480-24575"_qs,
                           u"bytes=24576-28671"_qs, u"bytes=28672-32767"_qs}));
}

// One input for the split test and the ranges it must give.
struct SplitCase
{
    const char* name;
    uint64_t size;
    int32_t maxSections;
    int32_t minSectionSize;
    bool acceptRanges;
    bool gotSize;
    // Each pair is a section's initial start and its last byte.
    std::vector<std::pair<uint64_t, uint64_t>> ranges; // empty: one open-ended section
};

TEST_F(RunLifecycleTest, SplitFollowsSizeCountAndMinimum)
{
    constexpr uint64_t k10MiB = 10 * kMiB;
    constexpr uint64_t k3GiB = 3ull << 30;
    // Worked examples: 10 MiB in eight gives 1310720 bytes each; 1000003 bytes in at most two of
    // at least 500000 gives 500001 bytes, then 500002 for the last; 2 MiB - 1 with a 1 MiB minimum
    // is under two minimums and stays one section.
    const SplitCase cases[] = {
        {"10 MiB in eight", k10MiB, 8, kMiB, true, true,
         {{0, 1310719}, {1310720, 2621439}, {2621440, 3932159}, {3932160, 5242879}, {5242880, 6553599},
          {6553600, 7864319}, {7864320, 9175039}, {9175040, 10485759}}},
        {"3 MiB in three", 3 * kMiB, 8, kMiB, true, true, {{0, 1048575}, {1048576, 2097151}, {2097152, 3145727}}},
        {"under twice the minimum", 2 * kMiB - 1, 8, kMiB, true, true, {{0, 2097150}}},
        {"last takes the remainder", 1000003, 2, 500000, true, true, {{0, 500000}, {500001, 1000002}}},
        {"no ranges", 5000, 8, 1, false, true, {{0, 4999}}},
        {"unknown size", 0, 8, kMiB, true, false, {}},
        {"empty resumable file", 0, 8, kMiB, true, true, {}},
        {"minimum 0 counts as 1", 3, 8, 0, true, true, {{0, 0}, {1, 1}, {2, 2}}},
        {"negative minimum counts as 1", 3, 8, -5, true, true, {{0, 0}, {1, 1}, {2, 2}}},
        {"twice the largest minimum passes 32 bits", k3GiB, 8, 1 << 30, true, true,
         {{0, (1ull << 30) - 1}, {1ull << 30, (2ull << 30) - 1}, {2ull << 30, k3GiB - 1}}},
    };
    for (const SplitCase& split : cases) {
        SCOPED_TRACE(split.name);
        set(&CAppSettingsBase::MaxSectionCountPerDownload, split.maxSections);
        set(&CAppSettingsBase::MinSectionSize, split.minSectionSize);
        // A download with no row behind it, split without any network request.
        CHttpDownloader download(u"http://127.0.0.1/x"_qs, folder(), nullptr);
        DownloadBuilder(download)
            .SetFileSize(split.size)
            .SetAcceptRanges(split.acceptRanges)
            .SetGotFileSize(split.gotSize);
        // The split uses the settings as set just above and the builder's size, ranges and size
        // flags.
        download.CreateSections();
        std::vector<std::pair<uint64_t, uint64_t>> ranges;
        {
            // The sections are read only while the lock is held.
            const auto lock = download.LockSections();
            for (const auto& section : download.GetSections(lock)) {
                EXPECT_EQ(section->m_nIndex, int32_t(ranges.size()));
                EXPECT_EQ(section->m_nRangeStart, section->m_nRangeStartInitial);
                // An open-ended section keeps end 0 and adds no pair, so its case expects an empty
                // list.
                if (section->m_bIsUnknownLength)
                    EXPECT_EQ(section->m_nRangeEnd, 0u);
                else
                    ranges.emplace_back(section->m_nRangeStartInitial, section->m_nRangeEnd);
            }
        }
        EXPECT_EQ(ranges, split.ranges);
        // The section count is at least 1, as an open-ended section also counts.
        EXPECT_EQ(download.GetSectionCount(), std::max<int>(int(split.ranges.size()), 1));
    }
}

TEST_F(RunLifecycleTest, SectionCountOutsideOneToEightIsRefused)
{
    // 0 and 9 lie on either side of the accepted 1 to 8.
    for (const int32_t count : {0, 9}) {
        set(&CAppSettingsBase::MaxSectionCountPerDownload, count);
        CHttpDownloader direct(u"http://127.0.0.1/x"_qs, folder(), nullptr);
        // The section added beforehand must still be there after the refused split, so a refusal
        // leaves the list untouched.
        direct.AppendSection(std::make_unique<CSection>());
        EXPECT_THROW(direct.CreateSections(), CInvalidArgException);
        EXPECT_EQ(direct.GetSectionCount(), 1);

        const QString path = u"count%1.bin"_qs.arg(count);
        const auto item = serve(path, pattern(4096));
        // A real run with the same setting fails while preparing, with the PrepareFailed text, no
        // sections and a single Failed notice; only the unranged request reaches nginx.
        ASSERT_EQ(runToEnd(*item), PrepairingFailed);
        EXPECT_EQ(item->m_pDownloader->GetError().GetText(), LoadResString(TextId::PrepareFailed));
        EXPECT_EQ(item->m_pDownloader->GetSectionCount(), 0);
        EXPECT_EQ(sink().statesOf(item->m_nId), std::vector<int32_t>{PrepairingFailed});
        EXPECT_EQ(Ranges(s_nginx->accessLogFor(u'/' + path)), QStringList{u""_qs});
    }
}

TEST_F(RunLifecycleTest, FirstWorkerThatCannotBeCreatedIsRecorded)
{
    ItemPtr item(new TestRow);
    auto* download = new FailingLaunchDownload(s_nginx->url(u"/never.bin"_qs), folder(), item.get());
    item->m_pDownloader = download;
    // The very first launch throws, inside Start itself.
    download->failAt = 1;

    download->Start(false);

    // Start returns with nothing running and the state back at NeedToPrepare, with no notice
    // posted.
    EXPECT_FALSE(download->IsRunning());
    EXPECT_EQ(download->GetThreadsRunning(), 0);
    EXPECT_EQ(download->GetState(), NeedToPrepare);
    // The text is the OutOfMemory string, a space, the system's text for EAGAIN and the number in
    // parentheses.
    EXPECT_EQ(download->GetError().GetText(),
              LoadResString(TextId::OutOfMemory) + u' ' + GetSystemErrorText(EAGAIN) + u" (%1)"_qs.arg(EAGAIN));
    EXPECT_TRUE(sink().notices().empty());
}

// Sections left over for want of a worker fail the run with the reason, not
// Paused as if a pause had been asked; the next run takes them.
TEST_F(RunLifecycleTest, ChainThatCannotGrowFailsTheRunAndLeavesTheRestForTheNext)
{
    const QByteArray body = pattern(8 * 4096);
    s_nginx->putFile(u"short-chain.bin"_qs, body);
    set(&CAppSettingsBase::MinSectionSize, 4096);
    ItemPtr item(new TestRow);
    auto* download = new FailingLaunchDownload(s_nginx->url(u"/short-chain.bin"_qs), folder(), item.get());
    item->m_pDownloader = download;
    // Launches 1 and 2 succeed, and the third, which would start a third section's worker, throws.
    download->failAt = 3;

    // Eight sections of 4096 bytes, as MinSectionSize is 4096.
    ASSERT_EQ(runToEnd(*item), TransferringFailed);
    EXPECT_EQ(download->GetError().GetText(),
              LoadResString(TextId::OutOfMemory) + u' ' + GetSystemErrorText(EAGAIN) + u" (%1)"_qs.arg(EAGAIN));
    // The two workers that started each finished their 4096-byte section, and the failed launch
    // counts as one failed thread.
    EXPECT_EQ(download->GetThreadsRunning(), 2);
    EXPECT_EQ(download->GetThreadsFailed(), 1);
    EXPECT_EQ(download->GetThreadsDone(), 2);
    EXPECT_EQ(download->GetDownloadedSize(), 2u * 4096);

    // With launches allowed again, the next run takes the six sections left and completes the
    // file.
    download->failAt = 0;
    ASSERT_EQ(runToEnd(*item), Completed);
    EXPECT_TRUE(readFile(download->GetLocalFileName()) == body);
}

TEST_F(RunLifecycleTest, PreparingIsRetriedAndAPauseEndsTheWaitAtOnce)
{
    // Every connection is reset, so each preparing attempt fails.
    FaultServer server([](const FaultServer::Request&) { return FaultServer::Script{FaultServer::reset()}; });
    set(&CAppSettingsBase::MaxAttempts, 3);
    set(&CAppSettingsBase::PauseBetweenAttempts, 100);
    const auto failing = makeItem(server.url(u"/reset"_qs));

    ASSERT_EQ(runToEnd(*failing), PrepairingFailed);
    // Three attempts, matching MaxAttempts.
    EXPECT_EQ(server.requests().size(), 3);
    const QString text = failing->m_pDownloader->GetError().GetText();
    EXPECT_TRUE(text.startsWith(LoadResString(TextId::SendRequestFailed))
                || text.startsWith(LoadResString(TextId::StatusQueryFailed)))
        << text.toStdString();
    // The text ends in a space and a five-digit code beginning with 120 in parentheses.
    EXPECT_TRUE(QRegularExpression(u" \\(120\\d\\d\\)$"_qs).match(text).hasMatch()) << text.toStdString();

    // Far longer than the test waits for the end.
    set(&CAppSettingsBase::PauseBetweenAttempts, 30000);
    const auto paused = makeItem(server.url(u"/reset-then-pause"_qs));
    sink().clear();
    paused->m_pDownloader->Start(false);
    // The failed attempt is on record: the wait before the next one has begun.
    ASSERT_TRUE(waitFor([&] {
        return server.requests().size() == 4 && paused->m_pDownloader->GetError().m_nErrorCounter > 0;
    }));
    paused->m_pDownloader->RequestPause();
    // The pause ends the 30-second wait within 5 s, the state returns to NeedToPrepare, and no
    // fifth request is sent.
    EXPECT_EQ(sink().waitForFinal(paused->m_nId, 5000), NeedToPrepare);
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(RunLifecycleTest, FinishingFailedDownloadIsOnlyFinished)
{
    // Any request would get a 500, so completing shows the run asked for nothing.
    FaultServer server([](const FaultServer::Request&) { return FaultServer::answer(500); });
    const QByteArray body = pattern(5000);
    const auto item = makeItem(server.url(u"/done.bin"_qs));
    CHttpDownloader& download = *item->m_pDownloader;
    DownloadBuilder(download).SetAcceptRanges(1).SetGotFileSize(1).SetFileSize(uint64_t(body.size()));
    download.SetFileTitle(u"done.bin"_qs);
    download.SetLocalFileName(folder() + u"/done.bin.vrldownload"_qs);
    QDir().mkpath(folder());
    QFile file(download.GetLocalFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(body) == body.size());
    file.close();
    // In FinishingFailed, with the whole file already written under its partial name, the run only
    // has to finish it.
    DownloadBuilder(download).SetState(FinishingFailed);

    ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();
    // Finishing renames the .vrldownload file to the file's own name.
    EXPECT_EQ(download.GetLocalFileName(), folder() + u"/done.bin"_qs);
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Sixteen bytes in eight sections of two: many workers end at once, and each
// run must still be settled exactly once.
TEST_F(RunLifecycleTest, LastWorkerOutSettlesEachRunOnce)
{
    // 100 runs, four at once, in 25 rounds.
    constexpr int kRuns = 100;
    constexpr int kAtOnce = 4;
    set(&CAppSettingsBase::MinSectionSize, 1);
    const QByteArray body = pattern(16);
    s_nginx->putFile(u"tiny.bin"_qs, body);
    for (int round = 0; round < kRuns / kAtOnce; ++round) {
        std::vector<ItemPtr> items;
        for (int i = 0; i < kAtOnce; ++i)
            items.push_back(makeItem(s_nginx->url(u"/tiny.bin"_qs)));
        for (const auto& item : items)
            item->m_pDownloader->Start(false);
        for (const auto& item : items) {
            ASSERT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Completed);
            EXPECT_EQ(item->m_pDownloader->GetSectionCount(), 8);
            EXPECT_TRUE(readFile(item->m_pDownloader->GetLocalFileName()) == body);
        }
        // Freed as soon as the notice came, with the last workers still returning.
        items.clear();
    }
    // Notices grouped by item: 100 distinct items, each with exactly FileAllocated and then
    // Completed, so no run was settled twice.
    std::map<uint64_t, std::vector<int32_t>> byItem;
    for (const RecordingSink::Notice& notice : sink().notices())
        byItem[notice.itemId].push_back(notice.state);
    EXPECT_EQ(byItem.size(), size_t(kRuns));
    for (const auto& [id, states] : byItem)
        EXPECT_EQ(states, (std::vector<int32_t>{FileAllocated, Completed})) << id;
}

// Pause requests that keep coming while runs end: none may land after the
// final state was decided and leave the download in Pausing.
TEST_F(RunLifecycleTest, PauseRequestsNeverUndoTheFinalState)
{
    s_nginx->putFile(u"race.bin"_qs, pattern(64));
    // Normal and information-only runs, 30 of each, while a thread calls RequestPause in a loop
    // until the run is idle.
    for (const bool infoOnly : {false, true}) {
        for (int run = 0; run < 30; ++run) {
            const auto item = makeItem(s_nginx->url(u"/race.bin"_qs));
            CHttpDownloader& download = *item->m_pDownloader;
            std::atomic<bool> done{false};
            std::thread pauser([&] {
                while (!done)
                    download.RequestPause();
            });
            download.Start(infoOnly);
            const bool ended = waitUntilIdle(download);
            done = true;
            pauser.join();
            ASSERT_TRUE(ended);
            const int32_t state = download.GetState();
            EXPECT_NE(state, Pausing) << "information only: " << infoOnly;
            // A pause asked after the end must leave the final state as it is.
            download.RequestPause();
            EXPECT_EQ(download.GetState(), state);
        }
    }
}

// A pause soon after a resumed run starts, at moments a few microseconds apart,
// lands at some point while the first worker opens its session, between its
// look at the state and its Transferring: no worker ever undoes it, and every
// run ends Paused.
TEST_F(RunLifecycleTest, APauseIsNeverUndoneByAWorker)
{
    // A first run paused mid-transfer leaves a download that each later Start resumes.
    const auto item = serve(u"slow/pausing.bin"_qs, pattern(8 * kMiB));
    CHttpDownloader& download = *item->m_pDownloader;
    download.Start(false);
    ASSERT_TRUE(waitFor([&] { return download.GetDownloadedSize() > 0; }));
    download.RequestPause();
    ASSERT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Paused);
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        // Only this download's notices are cleared, so waitForFinal sees the new run's state.
        sink().clear(&download);
        download.Start(false);
        // Busy-waits 3 × run microseconds, from 0 to 297, so the pause lands at a different moment
        // each time.
        const auto moment = std::chrono::steady_clock::now() + std::chrono::microseconds(3 * run);
        while (std::chrono::steady_clock::now() < moment) {
        }
        download.RequestPause();
        // The final state comes before the running flag is cleared.
        int32_t state = Pausing;
        // Stops as soon as the run is no longer running or the state leaves Pausing and Paused; a
        // worker that set Transferring after the pause makes the assertion below fail.
        ASSERT_TRUE(waitFor([&] {
            if (!download.IsRunning())
                return true;
            state = download.GetState();
            return state != Pausing && state != Paused;
        }));
        ASSERT_TRUE(state == Pausing || state == Paused) << state;
        ASSERT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Paused);
    }
}

TEST_F(RunLifecycleTest, RunTimeComesFromTheMonotonicClock)
{
    // The fake clock's value; it moves only when the test adds to it.
    static std::atomic<int64_t> now{1'000'000'000'000};
    static std::atomic<int> workerClockReads{0};
    static std::thread::id testThread;
    testThread = std::this_thread::get_id();
    workerClockReads = 0;
    // Every steady clock read returns now, and reads from any thread other than the test's are
    // counted.
    CSteadyClock::SetSourceForTest([] {
        if (std::this_thread::get_id() != testThread)
            ++workerClockReads;
        return now.load();
    });
    const QByteArray body = pattern(4096);
    // The unranged request gets the whole body with Accept-Ranges; a ranged one gets headers for
    // 0-4095, 100 bytes of body, then nothing more.
    FaultServer server([&](const FaultServer::Request& request) {
        if (!request.hasHeader("Range"))
            return FaultServer::answer(200, "Accept-Ranges: bytes\r\n", body);
        return FaultServer::Script{FaultServer::send(partialHeaders(0, 4095, 4096) + body.first(100)),
                                   FaultServer::stall()};
    });
    const auto item = makeItem(server.url(u"/stalled.bin"_qs));
    CHttpDownloader& download = *item->m_pDownloader;
    sink().clear();
    download.Start(false);
    // The one section reads the clock as its body starts and again after its
    // first read; a later read waits for the stalled rest.
    ASSERT_TRUE(waitFor([&] { return workerClockReads >= 2; }));
    ASSERT_EQ(download.GetSectionCount(), 1);
    // The clock jumps by 7'000'000'000 of its units, which the check below expects to count as
    // exactly seven seconds of run time.
    now += 7'000'000'000;
    download.RequestPause();

    ASSERT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Paused) << download.GetError().GetText().toStdString();
    // The whole download time is exactly seven seconds in file-time ticks, taken only from the
    // fake clock.
    EXPECT_EQ(download.GetWholeDownloadTime(), 7u * kFileTimeTicksPerSecond);
    EXPECT_NE(download.GetDownloadStartingTime(), 0u);
    // The clock stood still, so only the way out wrote what the section had
    // gathered: one read or two, as the pause came.
    const qsizetype downloaded = qsizetype(download.GetDownloadedSize());
    EXPECT_GE(downloaded, 64);
    // Whatever was downloaded sits at the file's start and matches the body.
    EXPECT_TRUE(readFile(download.GetLocalFileName()).first(downloaded) == body.first(downloaded));
}

TEST_F(RunLifecycleTest, RequestOptionsChangedDuringARunReachTheWorkersSafely)
{
    const QByteArray body = pattern(4 * kMiB);
    const auto item = serve(u"slow/options.bin"_qs, body);
    CHttpDownloader& download = *item->m_pDownloader;
    sink().clear(&download);
    download.Start(false);
    // What the properties dialog applies while the sections run.
    int change = 0;
    // Each check changes the referer, the authorization, switching it on and off, and the access
    // type, until the run ends.
    ASSERT_TRUE(waitFor([&] {
        download.SetReferer(QStringLiteral("http://referer/%1").arg(change));
        download.SetAuthorization(change % 2 == 0, QStringLiteral("user%1").arg(change), QStringLiteral("secret"));
        download.SetAccessType(change % 2 == 0 ? Preconfig : Direct);
        ++change;
        return !download.IsRunning();
    }));
    // The run must still complete with the file intact after every change made while the sections
    // ran.
    ASSERT_EQ(sink().waitForFinal(item->m_nId, kRunWaitMs), Completed) << download.GetError().GetText().toStdString();
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
}
