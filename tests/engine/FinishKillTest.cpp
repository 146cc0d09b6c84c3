// A download killed while it finishes, after its stub was cut and before the
// rename, must cost nothing: the next start from the list finishes the file
// without fetching a byte again. This binary runs itself as the child that is
// killed, stopped at the rename through the engine's test seam.
#include "RunFixture.h"
#include "engine/DownloadStub.h"
#include "platform/BinaryReader.h"
#include "platform/BinaryWriter.h"
#include "platform/PosixFile.h"
#include "support/ChildProcess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

constexpr char kFolderVariable[] = "VANDREL_TEST_KILL_FOLDER";
constexpr char kUrlVariable[] = "VANDREL_TEST_KILL_URL";
constexpr char kChildTest[] = "FinishKillTest.ChildKilledAtTheRename";
constexpr qsizetype kFileSize = 3 * 1024 * 1024;

// Set once the child has saved its list: the rename then kills the child.
std::atomic<bool> g_listSaved{false};

int KillAtTheRename(const QString&, const QString&)
{
    while (!g_listSaved)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::raise(SIGKILL);
    return EINTR;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FinishKillTest : public RunFixture
{
protected:
    static QString listPath(const QString& folder) { return folder + u"/list.bin"_qs; }
};

// Runs only as the child of the test below. It saves its list when the partial
// file is allocated, as the main window does, and never again.
TEST_F(FinishKillTest, ChildKilledAtTheRename)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillAtTheRenameCostsNothing";
    set(&CAppSettingsBase::MinSectionSize, 256 * 1024);
    CHttpDownloader::SetRenameForTest(&KillAtTheRename);
    ItemPtr item(new TestRow);
    item->m_pDownloader = new CHttpDownloader(qEnvironmentVariable(kUrlVariable), folder, item.get());
    sink().clear(item->m_pDownloader);
    item->m_pDownloader->Start(false);
    ASSERT_TRUE(waitFor([&] { return !sink().statesOf(item->m_nId).empty(); }));
    BinaryWriter list;
    item->m_pDownloader->Serialize(list);
    ASSERT_TRUE(WriteFile(listPath(folder), list.data()));
    g_listSaved = true;
    sink().waitForFinal(item->m_nId, kRunWaitMs);
    ADD_FAILURE() << "the run ended without a rename";
}

TEST_F(FinishKillTest, KillAtTheRenameCostsNothing)
{
    const QString partial = folder() + u"/file.bin.vrldownload"_qs;
    ASSERT_TRUE(QDir().mkpath(folder()) && WriteFile(partial, "x"));
    PosixFile probe;
    ASSERT_EQ(probe.open(partial, PosixFile::Access::ReadWrite), 0);
    if (MarkComplete(probe, 1) == ENOTSUP)
        GTEST_SKIP() << "the test folder's file system keeps no extended attributes";
    ASSERT_TRUE(QFile::remove(partial));

    const QByteArray body = pattern(kFileSize);
    FaultServer server(FaultServer::rangedFile(body));
    // The child's own temporary root lies in this test's, which goes with it.
    const QString childTemp = folder() + u"/tmp"_qs;
    ASSERT_TRUE(QDir().mkpath(childTemp));
    ChildProcess child;
    const QString log = childTemp + u"/child.log"_qs;
    ASSERT_TRUE(child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_qs + kChildTest}, log, {},
                            {u"%1=%2"_qs.arg(kFolderVariable, folder()),
                             u"%1=%2"_qs.arg(kUrlVariable, server.url(u"/file.bin"_qs)), u"TMPDIR="_qs + childTemp}));
    int exitCode = 0;
    ASSERT_TRUE(child.waitForExit(kRunWaitMs, &exitCode));
    ASSERT_EQ(exitCode, -1) << "not killed: " << readFile(log).constData();
    EXPECT_EQ(QFileInfo(partial).size(), kFileSize) << "the stub was cut";
    EXPECT_FALSE(QFileInfo::exists(folder() + u"/file.bin"_qs));
    const qsizetype asked = server.requests().size();

    QByteArray record = readFile(listPath(folder()));
    QBuffer buffer(&record);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BinaryReader reader(&buffer);
    ItemPtr item(new TestRow);
    item->m_pDownloader = new CHttpDownloader(reader, item.get());
    CHttpDownloader& download = *item->m_pDownloader;
    EXPECT_EQ(int(download.GetState()), FinishingFailed);
    ASSERT_EQ(runToEnd(*item), Completed) << download.GetError().GetText().toStdString();
    EXPECT_EQ(download.GetLocalFileName(), folder() + u"/file.bin"_qs);
    EXPECT_TRUE(readFile(download.GetLocalFileName()) == body);
    EXPECT_EQ(server.requests().size(), asked) << "nothing was fetched again";
}
