// A run that continues a download asks the URL as entered again, its sections
// ask the URL that answered, and before a byte is written the version of the
// file is proven by bytes already on disk: a mirror network that sends each
// request elsewhere, with other validators for the same bytes, finishes; a new
// version of the same size never does, however its validators look.
#include "NginxRunFixture.h"
#include "engine/DownloadStub.h"
#include "platform/BinaryReader.h"
#include "platform/BinaryWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <atomic>

namespace {

constexpr qsizetype kSmall = 4096;
constexpr qsizetype kHalf = kSmall / 2;
constexpr qsizetype kMiB = 1 << 20;
constexpr qsizetype kMirrored = 4 * kMiB;
const QString kChangedText = u"内容长度无效。 似乎资源已更改； 您必须重置下载。"_qs;
const QDateTime kPartialWritten(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc());

QByteArray HttpDate(const QDateTime& time)
{
    return QLocale::c().toString(time, u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
}

// The same size, unlike the first at every offset.
QByteArray OtherBytes(const QByteArray& bytes)
{
    QByteArray other = bytes;
    for (char& byte : other)
        byte = char(byte ^ 0x5a);
    return other;
}

enum class Road { PartialFileAlone, FromTheList };

} // namespace

class ResumeVersionTest : public NginxRunFixture
{
protected:
    static void SetUpTestSuite()
    {
        StartNginx([](NginxServer& nginx) {
            nginx.addLocation(u"location /a/ { limit_rate 1m; }"_qs);
            nginx.addLocation(u"location /b/ { limit_rate 1m; }"_qs);
        });
    }
    void SetUp() override
    {
        NginxRunFixture::SetUp();
        set(&CAppSettingsBase::PauseBetweenAttempts, 100);
    }

    // A partial file of kSmall bytes in two sections, as a download paused
    // before section 0 got a byte leaves it: section 1 holds the held bytes.
    static QString writePartialFile(const QString& url, const QByteArray& held)
    {
        DownloadStub stub;
        stub.m_strUrl = url;
        stub.m_nFileSize = kSmall;
        stub.m_nSectionCount = 2;
        stub.m_sections[0] = {0, 0, 0, kHalf - 1};
        stub.m_sections[1] = {1, kHalf, kSmall, kSmall - 1};
        const QString path = folder() + u"/file.bin.vrldownload"_qs;
        QDir().mkpath(folder());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(kHalf, '\0') + held.sliced(kHalf) + stub.Encode());
        EXPECT_TRUE(file.flush());
        EXPECT_TRUE(file.setFileTime(kPartialWritten, QFileDevice::FileModificationTime));
        return path;
    }

    // The partial file as the road takes it up: alone, or through a list record
    // that knew the server's time of the version on disk.
    static ItemPtr continued(const QString& partialFile, Road road, const QDateTime& recordedTime)
    {
        ItemPtr item(new TestRow);
        item->m_pDownloader = new CHttpDownloader(partialFile, item.get());
        return road == Road::FromTheList ? throughTheList(std::move(item), recordedTime) : std::move(item);
    }

    static ItemPtr throughTheList(ItemPtr item, const QDateTime& recordedTime)
    {
        if (recordedTime.isValid())
            item->m_pDownloader->SetLastModified(SystemTimeFromDateTime(recordedTime));
        BinaryWriter writer;
        item->m_pDownloader->Serialize(writer);
        QByteArray record = writer.data();
        QBuffer buffer(&record);
        buffer.open(QIODevice::ReadOnly);
        BinaryReader reader(&buffer);
        ItemPtr loaded(new TestRow);
        loaded->m_pDownloader = new CHttpDownloader(reader, loaded.get());
        EXPECT_EQ(loaded->m_pDownloader->GetState(), Paused);
        return loaded;
    }

    static void putDated(const QString& path, const QByteArray& bytes, const QDateTime& time)
    {
        s_nginx->putFile(path, bytes);
        QFile file(s_nginx->root() + u'/' + path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // A download of the mirrored file paused part-way.
    static void pauseMidWay(TestRow& item)
    {
        sink().clear(item.m_pDownloader);
        item.m_pDownloader->Start(false);
        ASSERT_TRUE(waitFor([&] { return item.m_pDownloader->GetDownloadedSize() >= kMiB; }));
        item.m_pDownloader->RequestPause();
        ASSERT_EQ(sink().waitForFinal(item.m_nId, kRunWaitMs), Paused);
    }
};

// The file on the server is of the partial file's size; only the bytes tell
// whether it is the version on disk. A changed one fails, and Start fails alike
// without asking the server until Reset, after which the new version is fetched.
TEST_F(ResumeVersionTest, NothingButTheHeldBytesDecidesWhetherTheFileIsFinished)
{
    const QByteArray first = pattern(kSmall);
    const QDateTime firstTime = kPartialWritten.addSecs(-7200);
    const QByteArray firstValidators = "ETag: \"one\"\r\nLast-Modified: " + HttpDate(firstTime) + "\r\n";
    struct Case
    {
        const char* name;
        QByteArray validators; // of the server's file now
        bool newBytes;
    };
    const Case cases[] = {
        {"ETag only changed", "ETag: \"two\"\r\nLast-Modified: " + HttpDate(firstTime) + "\r\n", true},
        {"Last-Modified older than the partial file", "Last-Modified: " + HttpDate(firstTime.addSecs(-60)) + "\r\n",
         true},
        {"nothing but the bytes", firstValidators, true},
        {"another mirror's validators, same bytes",
         "ETag: \"mirror\"\r\nLast-Modified: " + HttpDate(kPartialWritten.addSecs(60)) + "\r\n", false},
    };
    for (const Road road : {Road::PartialFileAlone, Road::FromTheList}) {
        for (const Case& change : cases) {
            SCOPED_TRACE(testing::Message() << change.name << (road == Road::FromTheList ? ", from the list" : ""));
            const QByteArray now = change.newBytes ? OtherBytes(first) : first;
            FaultServer server([&](const FaultServer::Request& request) {
                return rangedAnswer(request, now, change.validators);
            });
            const QString partial = writePartialFile(server.url(u"/file.bin"_qs), first);
            const ItemPtr item = continued(partial, road, firstTime);
            CHttpDownloader& download = *item->m_pDownloader;

            if (!change.newBytes) {
                ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();
                EXPECT_TRUE(readFile(download.GetLocalFileName()) == first);
                QFile::remove(download.GetLocalFileName());
                continue;
            }
            ASSERT_EQ(runToEnd(*item), TransferringFailed);
            EXPECT_EQ(download.GetError().GetText(), kChangedText);
            EXPECT_TRUE(readFile(partial).mid(kHalf, kHalf) == first.sliced(kHalf, kHalf));
            EXPECT_EQ(download.GetDownloadedSize(), uint64_t(kHalf));
            EXPECT_FALSE(QFile::exists(folder() + u"/file.bin"_qs));

            const qsizetype asked = server.requests().size();
            ASSERT_EQ(runToEnd(*item), TransferringFailed);
            EXPECT_EQ(download.GetError().GetText(), kChangedText);
            EXPECT_EQ(server.requests().size(), asked);

            download.Reset();
            ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();
            EXPECT_TRUE(readFile(download.GetLocalFileName()) == now);
            QFile::remove(download.GetLocalFileName());
        }
    }
}

// nginx gives a file replaced by one of the same size and time the same ETag
// and Last-Modified as before.
TEST_F(ResumeVersionTest, NginxFileReplacedKeepingItsValidatorsIsNotFinished)
{
    const QByteArray first = pattern(kSmall);
    const QDateTime time = kPartialWritten.addSecs(-3600);
    for (const Road road : {Road::PartialFileAlone, Road::FromTheList}) {
        SCOPED_TRACE(road == Road::FromTheList ? "from the list" : "partial file alone");
        const QString path = u"a/replaced%1.bin"_qs.arg(int(road));
        putDated(path, OtherBytes(first), time);
        const QString partial = writePartialFile(s_nginx->url(u'/' + path), first);
        const ItemPtr item = continued(partial, road, time);

        ASSERT_EQ(runToEnd(*item), TransferringFailed);
        EXPECT_EQ(item->m_pDownloader->GetError().GetText(), kChangedText);
        EXPECT_TRUE(readFile(partial).mid(kHalf, kHalf) == first.sliced(kHalf, kHalf));
        item->m_pDownloader->Reset();
    }
}

// A redirector in front of two mirrors that hold the same bytes with other
// times (and so other ETags), sending each request to the next one. The
// sections ask the mirror that answered the run's preparation; a later run
// may land on the other. A real change behind it still fails.
TEST_F(ResumeVersionTest, MirrorsWithOtherValidatorsForTheSameBytesFinish)
{
    set(&CAppSettingsBase::MaxSectionCountPerDownload, 4);
    set(&CAppSettingsBase::MinSectionSize, int32_t(kMiB / 2));
    const QByteArray body = pattern(kMirrored);
    const QDateTime time = kPartialWritten.addSecs(-86400);
    std::atomic<int> preparations = 0;
    FaultServer redirector([&](const FaultServer::Request&) {
        const char* mirror = preparations++ % 2 == 0 ? "/a/" : "/b/";
        return FaultServer::answer(302, "Location: " + s_nginx->url(mirror + u"mirrored.bin"_qs).toUtf8() + "\r\n");
    });
    const QString url = redirector.url(u"/mirrored.bin"_qs);
    struct Case
    {
        const char* name;
        int redirectsByEngine;
        bool paused;
    };
    const Case cases[] = {
        {"layer follows, fresh", 0, false},
        {"engine follows, fresh", 1, false},
        {"layer follows, paused and continued from the list", 0, true},
        {"engine follows, paused and continued from the list", 1, true},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        set(&CAppSettingsBase::HandleRedirectInternally, run.redirectsByEngine);
        putDated(u"a/mirrored.bin"_qs, body, time);
        putDated(u"b/mirrored.bin"_qs, body, time.addSecs(3600));
        preparations = 0;
        ItemPtr item = makeItem(url);
        if (run.paused) {
            pauseMidWay(*item);
            item = throughTheList(std::move(item), {});
        }
        ASSERT_EQ(runToEnd(*item), Completed) << item->m_pDownloader->GetError().GetText().toStdString();
        EXPECT_TRUE(readFile(item->m_pDownloader->GetLocalFileName()) == body);
        EXPECT_EQ(preparations, run.paused ? 2 : 1);
        QFile::remove(item->m_pDownloader->GetLocalFileName());
    }

    ItemPtr item = makeItem(url);
    pauseMidWay(*item);
    putDated(u"a/mirrored.bin"_qs, OtherBytes(body), time);
    putDated(u"b/mirrored.bin"_qs, OtherBytes(body), time.addSecs(3600));
    item = throughTheList(std::move(item), {});
    ASSERT_EQ(runToEnd(*item), TransferringFailed);
    EXPECT_EQ(item->m_pDownloader->GetError().GetText(), kChangedText);
}

// The URL as entered redirects to a signed one that stops serving once section
// 0 has its part: section 1 is refused, the run asks the URL as entered again
// and goes on at the new target when its bytes are the same, whatever its
// ETag; a new version there fails as changed.
TEST_F(ResumeVersionTest, ARefusedSectionPreparesAgainOnce)
{
    set(&CAppSettingsBase::MaxSectionCountPerDownload, 2);
    set(&CAppSettingsBase::MinSectionSize, int32_t(kHalf));
    const QByteArray body = pattern(kSmall);
    struct Case
    {
        int refusal;
        bool newBytes;
        int32_t state;
    };
    const Case cases[] = {
        {401, false, Completed},
        {403, false, Completed},
        {404, false, Completed},
        {410, false, Completed},
        {403, true, TransferringFailed},
    };
    for (const Case& signedUrl : cases) {
        SCOPED_TRACE(testing::Message() << signedUrl.refusal << (signedUrl.newBytes ? ", new bytes" : ""));
        std::atomic<int> preparations = 0;
        const QByteArray renewed = signedUrl.newBytes ? OtherBytes(body) : body;
        FaultServer server([&](const FaultServer::Request& request) {
            if (request.target == "/entered") {
                const int signature = ++preparations;
                return FaultServer::answer(302, "Location: /signed/" + QByteArray::number(signature) + "\r\n");
            }
            if (request.target == "/signed/1") {
                if (!request.hasHeader("Range") || request.header("Range").endsWith('-' + QByteArray::number(kHalf - 1)))
                    return rangedAnswer(request, body, "ETag: \"first\"\r\n");
                return FaultServer::Script{FaultServer::wait(300)} + FaultServer::answer(signedUrl.refusal);
            }
            return rangedAnswer(request, renewed, "ETag: \"renewed\"\r\n");
        });
        const ItemPtr item = makeItem(server.url(u"/entered"_qs));
        CHttpDownloader& download = *item->m_pDownloader;

        ASSERT_EQ(runToEnd(*item), signedUrl.state) << download.GetError().GetText().toStdString();
        EXPECT_EQ(preparations, 2);
        if (signedUrl.state == Completed) {
            EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
            EXPECT_EQ(download.GetDownloadUrl(), server.url(u"/signed/2"_qs));
        } else {
            EXPECT_EQ(download.GetError().GetText(), kChangedText);
        }
        QFile::remove(download.GetLocalFileName());
        download.Reset();
    }
}
