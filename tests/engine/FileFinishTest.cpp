/*
 * Drives Finish on partial files that the Finish fixture writes by hand: 1000 data bytes, plus the
 * worked-example stub when the download is resumable. Finishing cuts the stub and renames the file
 * in place, to the title or to the next free "(n)" name. It also clears the error and, when the
 * setting asks, stamps the server's time. Other tests cover refused names, a rename that fails
 * after the cut, and the modes of the partial and finished files under two umasks.
 */
#include "FileFixture.h"

#include "app/VandrelCore.h"
#include "platform/SystemError.h"

#include <QDateTime>
#include <QScopeGuard>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString ErrorText(const char* message, int code)
{
    // Expected error text built from a raw UTF-8 message: the message, a space, the system's text,
    // then the code in parentheses.
    return QString::fromUtf8(message) + u' ' + GetSystemErrorText(code) + QStringLiteral(" (%1)").arg(code);
}

// Sets or clears the immutable flag of a folder; false where the file system
// or the user's rights do not allow it.
bool SetImmutable(const QString& folder, bool on)
{
    // O_DIRECTORY makes the open fail on anything but a folder.
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes. If either ioctl
    // fails the result is false; the descriptor is closed in every case.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

// Sets the GetFileDateTimeFromServer setting for one scope and restores the earlier value when
// destroyed.
class GetFileDateTimeFromServer
{
public:
    explicit GetFileDateTimeFromServer(int32_t value)
    {
        SettingStore(AppCore().m_settings.GetFileDateTimeFromServer, value);
    }
    ~GetFileDateTimeFromServer() { SettingStore(AppCore().m_settings.GetFileDateTimeFromServer, m_previous); }

private:
    // A default member initializer runs before the constructor body, so the earlier value is saved
    // before the constructor overwrites it.
    int32_t m_previous = SettingLoad(AppCore().m_settings.GetFileDateTimeFromServer);
};

} // namespace

class Finish : public FileFixture
{
protected:
    // A download of title whose data have all arrived in its partial file.
    std::unique_ptr<Row> Transferred(const QString& title, bool resumable)
    {
        auto row = Prepared(title, 1000, resumable);
        const QString partial = path("dl/" + title + ".vrldownload");
        // Size 1000 matches the 1000 data bytes written; a non-resumable download's file has no
        // stub after them.
        EXPECT_TRUE(WritePartialFile(partial, 1000, resumable ? WorkedExampleStub() : QByteArray()));
        row->download.SetLocalFileName(partial);
        return row;
    }
};

TEST_F(Finish, CutsTheStubAndRenames)
{
    for (bool resumable : {true, false}) {
        SCOPED_TRACE(resumable);
        auto row = Transferred("a.zip", resumable);
        // The inode is taken before finishing; the same inode at dl/a.zip shows the file was cut
        // and renamed, not copied.
        const ino_t inode = LinkStatus(row->download.GetLocalFileName()).st_ino;
        // An old error is planted so the test sees Finish reset the error counter to 0.
        DownloadBuilder(row->download).Error().SetError(TextId::TransferFailed, u"old");
        ASSERT_EQ(row->download.Finish(), StepOk);
        EXPECT_EQ(row->download.GetLocalFileName(), path("dl/a.zip"));
        EXPECT_EQ(ReadAll(path("dl/a.zip")), QByteArray(1000, 'd'));
        EXPECT_EQ(LinkStatus(path("dl/a.zip")).st_ino, inode);
        EXPECT_FALSE(QFileInfo::exists(path("dl/a.zip.vrldownload")));
        EXPECT_EQ(row->download.GetError().m_nErrorCounter, 0);
        ASSERT_TRUE(QFile::remove(path("dl/a.zip")));
    }
}

TEST_F(Finish, NeverReplacesAnExistingFile)
{
    struct Case
    {
        const char* title;
        QStringList taken;
        const char* finalName;
    };
    // The counter goes before the last extension, so a.tar.gz becomes a.tar(1).gz, and a name with
    // no dot gets it at the end. In .profile the whole name counts as extension, giving
    // (1).profile. A dangling link still counts as a taken name.
    const Case cases[] = {
        {"a.zip", {"a.zip"}, "a(1).zip"},
        {"a.zip", {"a.zip", "a(1).zip"}, "a(2).zip"},
        {"a.tar.gz", {"a.tar.gz"}, "a.tar(1).gz"},
        {"README", {"README"}, "README(1)"},
        {".profile", {".profile"}, "(1).profile"},
        {"b.zip", {"@b.zip"}, "b(1).zip"}, // "@": a dangling link to other/victim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The folder is rebuilt for each case so that files finished earlier take no names.
        ASSERT_TRUE(QDir(path("dl")).removeRecursively() && QDir().mkpath(path("dl")));
        for (const QString& name : c.taken) {
            if (name.startsWith(u'@'))
                ASSERT_TRUE(QFile::link(path("other/victim"), path("dl/" + name.mid(1))));
            else
                ASSERT_TRUE(WriteAll(path("dl/" + name), name.toUtf8()));
        }
        auto row = Transferred(c.title, true);
        ASSERT_EQ(row->download.Finish(), StepOk);
        EXPECT_EQ(row->download.GetLocalFileName(), path("dl/") + c.finalName);
        EXPECT_EQ(ReadAll(path("dl/") + c.finalName), QByteArray(1000, 'd'));
        for (const QString& name : c.taken) {
            if (name.startsWith(u'@'))
                EXPECT_TRUE(S_ISLNK(LinkStatus(path("dl/" + name.mid(1))).st_mode));
            else
                EXPECT_EQ(ReadAll(path("dl/" + name)), name.toUtf8());
        }
        // The victim never appearing shows the link was not written through.
        EXPECT_FALSE(QFileInfo::exists(path("other/victim")));
    }
}

TEST_F(Finish, StampsTheServersTime)
{
    struct Case
    {
        int32_t setting;
        SYSTEMTIME lastModified;
        int64_t expected; // 0: the finishing time
    };
    // With setting 1 and a valid time, both mtime and atime get that time. 1704164645 is the
    // SYSTEMTIME fields read as UTC; the fields are year, month, day of week, day, hour, minute,
    // second, milliseconds. Setting 0, an empty time or an impossible day all fall back to the
    // finishing time.
    const Case cases[] = {
        {1, {2024, 1, 2, 2, 3, 4, 5, 0}, 1704164645},
        {0, {2024, 1, 2, 2, 3, 4, 5, 0}, 0},
        {1, {}, 0},
        {1, {2024, 2, 5, 30, 0, 0, 0, 0}, 0}, // 30 February does not convert
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The guard lives for one iteration, so the setting is restored before the next case.
        const GetFileDateTimeFromServer setting(c.setting);
        auto row = Transferred("a.zip", true);
        row->download.SetLastModified(c.lastModified);
        ASSERT_EQ(row->download.Finish(), StepOk);
        const struct stat status = LinkStatus(path("dl/a.zip"));
        if (c.expected) {
            EXPECT_EQ(status.st_mtime, c.expected);
            EXPECT_EQ(status.st_atime, c.expected);
        } else {
            // Two seconds of slack covers the time the finish itself takes.
            EXPECT_LE(std::abs(status.st_mtime - QDateTime::currentSecsSinceEpoch()), 2);
        }
        ASSERT_TRUE(QFile::remove(path("dl/a.zip")));
    }
}

TEST_F(Finish, RefusesNamesItCannotUse)
{
    // A whole partial file reachable only through dl/link.vrldownload, so the link case can show
    // that its target is neither cut nor renamed.
    ASSERT_TRUE(WritePartialFile(path("other/target"), 1000, WorkedExampleStub()));
    ASSERT_TRUE(QFile::link(path("other/target"), path("dl/link.vrldownload")));
    struct Case
    {
        const char* name;
        const char* folder; // null: the download's own
        const char* title;
        const char* localFile;
        int error;
    };
    // "dl" and "" are relative folders. An empty title, a missing partial name, a vanished partial
    // file and a linked one each fail with the code given, before anything changes.
    const Case cases[] = {
        {"relative folder", "dl", "a.zip", "dl/a.zip.vrldownload", EINVAL},
        {"empty folder", "", "a.zip", "dl/a.zip.vrldownload", EINVAL},
        {"empty title", nullptr, "", "dl/a.zip.vrldownload", EINVAL},
        {"no partial file named", nullptr, "a.zip", "", EINVAL},
        {"partial file gone", nullptr, "a.zip", "dl/gone.vrldownload", ENOENT},
        {"partial file a link", nullptr, "a.zip", "dl/link.vrldownload", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = Transferred("a.zip", true);
        if (c.folder)
            DownloadBuilder(row->download).SetDownloadLocation(c.folder);
        row->download.SetFileTitle(c.title);
        // An empty localFile entry means the download carries no partial-file name at all.
        row->download.SetLocalFileName(*c.localFile ? path(c.localFile) : QString());
        EXPECT_EQ(row->download.Finish(), StepFailed);
        EXPECT_EQ(row->download.GetError().GetText(), ErrorText("创建文件失败。", c.error));
        // The unchanged 5412-byte sizes show no stub was cut from either file.
        EXPECT_EQ(QFileInfo(path("dl/a.zip.vrldownload")).size(), 5412);
        EXPECT_EQ(QFileInfo(path("other/target")).size(), 5412);
        EXPECT_FALSE(QFileInfo::exists(path("dl/a.zip")));
    }
}

// The rename can fail after the stub was cut: the data stay, and the next try
// only renames.
TEST_F(Finish, KeepsTheCutFileWhenTheRenameFails)
{
    auto row = Transferred("a.zip", true);
    // An immutable dl lets the stub be cut inside the file but makes the rename fail with EPERM.
    if (!SetImmutable(path("dl"), true))
        GTEST_SKIP() << "no immutable folders here";
    const StepResult result = row->download.Finish();
    // The flag is cleared right after the call, so the folder can be changed and removed again.
    SetImmutable(path("dl"), false);

    EXPECT_EQ(result, StepFailed);
    EXPECT_EQ(row->download.GetError().GetText(), ErrorText("重命名文件失败。", EPERM));
    EXPECT_EQ(row->download.GetLocalFileName(), path("dl/a.zip.vrldownload"));
    // The file still carries its partial name but holds only the 1000 data bytes, so the data
    // survive the failed rename.
    EXPECT_EQ(ReadAll(path("dl/a.zip.vrldownload")), QByteArray(1000, 'd'));

    ASSERT_EQ(row->download.Finish(), StepOk);
    EXPECT_EQ(ReadAll(path("dl/a.zip")), QByteArray(1000, 'd'));
}

// The stub holds the URL with any password or token in it: the partial file is
// the user's alone, and only the finished file gets the mode any new file gets.
TEST_F(Finish, ThePartialFileIsTheUsersAloneUntilFinished)
{
    // Masks with 07777 so the setuid, setgid and sticky bits are compared along with the
    // permissions.
    const auto fileMode = [](const QString& file) { return LinkStatus(file).st_mode & 07777; };
    const struct
    {
        mode_t umask;
        mode_t finished;
    } cases[] = {{022, 0644}, {077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        // umask returns the previous mask; the guard puts it back at the end of each iteration,
        // also when an ASSERT leaves early.
        const mode_t before = ::umask(c.umask);
        const auto restore = qScopeGuard([before] { ::umask(before); });
        ASSERT_TRUE(QDir(path("dl")).removeRecursively() && QDir().mkpath(path("dl")));
        auto row = Prepared("a.zip", 1000, true);
        ASSERT_EQ(row->download.AllocateFile(), StepOk);
        // The partial file is 0600 whatever the umask, since its stub holds the URL.
        EXPECT_EQ(fileMode(row->download.GetLocalFileName()), 0600u);
        ASSERT_EQ(row->download.Finish(), StepOk);
        EXPECT_EQ(fileMode(path("dl/a.zip")), c.finished);

        // A partial file that an older run left readable to others is closed to them.
        const QString kept = path("dl/b.zip.vrldownload");
        ASSERT_TRUE(WriteAll(kept, "old") && QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner
                                                                            | QFile::ReadGroup | QFile::ReadOther));
        auto again = Prepared("b.zip", 1000, true);
        again->download.SetLocalFileName(kept);
        ASSERT_EQ(again->download.AllocateFile(), StepOk);
        EXPECT_EQ(again->download.GetLocalFileName(), kept);
        // Reusing the kept file lowers it from 0644 to 0600.
        EXPECT_EQ(fileMode(kept), 0600u);
    }
}
