/*
 * Tests the profile layer by putting values into an INI file, either through QSettings with
 * WriteIniFixture or through CProfile's write methods, and reading them back with GetProfileInt,
 * GetProfileString and GetProfileBinary. Each test first calls UseFreshConfigHome, so a
 * default-constructed CProfile resolves to the path that iniPath gives for that folder. A table
 * fixes how each stored kind reads as an integer, a string or a binary. The later tests check
 * folder and file modes: a first write creates folders 0700 and the file 0600, existing folders
 * keep their modes, and an existing file is narrowed to 0600 only by a sync that writes.
 */
#include "platform/Profile.h"

#include "support/ProfileFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QSettings>
#include <QStringList>

#include <optional>
#include <sys/stat.h>

namespace {

// Default passed to GetProfileInt; a row whose asInt is nullopt expects it back as uint32_t, so
// for example "TooLarge" expects 77u.
constexpr int32_t kIntDefault = 77;
// Default passed to GetProfileString; only rows with no asString expect it back: the missing key,
// the binaries and the point.
const QString kStringDefault = QStringLiteral("dflt");

// One table row: the key under [Settings], what QSettings stores there, and what each of the three
// getters should return.
struct KindRow
{
    // Used twice: with a "Settings/" prefix as the QSettings key, and bare as the profile key.
    const char* key;
    std::optional<QVariant> stored; // nullopt: the value is missing
    std::optional<uint32_t> asInt;  // nullopt: the default
    std::optional<QString> asString;
    std::optional<QByteArray> asBinary; // nullopt: counts as missing
};

// The file a default CProfile uses under a given config home; DefaultFilePathFollowsXdgConfigHome
// checks the same form against DefaultFilePath.
QString iniPath(const QString& config)
{
    return config + QStringLiteral("/Orlmark/Vandrel/4.3.ini");
}

} // namespace

// The kind rules of the profile layer, each value stored through QSettings and
// read back from the file by GetProfileInt, GetProfileString and GetProfileBinary.
TEST(Profile, KindRulesTable)
{
    // Contains commas, which an unquoted INI line would turn into a list (see the "List" row), so
    // the "Commas" row shows it reads back as one unchanged string.
    const QString longText = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)");
    // The integer rows trace the bounds: "4294967295" gives 0xFFFFFFFF and "4294967296" falls back
    // to the default, while "-2147483648" gives 0x80000000 and "-2147483649" falls back. Negative
    // text wraps, so "-5" and "4294967291" both give 0xFFFFFFFB. Hex, blanks, decimals, trailing
    // text and a lone sign all fall back. "Empty" is present, so it reads as an empty string
    // rather than the default. Only the QByteArray rows read as binary, and those rows and the
    // point read as missing for int and string.
    const std::vector<KindRow> rows = {
        {"Missing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Zero", QStringLiteral("0"), 0u, QStringLiteral("0"), std::nullopt},
        {"Four", QStringLiteral("4"), 4u, QStringLiteral("4"), std::nullopt},
        {"MaxUnsigned", QStringLiteral("4294967295"), 0xFFFFFFFFu, QStringLiteral("4294967295"), std::nullopt},
        {"TooLarge", QStringLiteral("4294967296"), std::nullopt, QStringLiteral("4294967296"), std::nullopt},
        {"MinSigned", QStringLiteral("-2147483648"), 0x80000000u, QStringLiteral("-2147483648"), std::nullopt},
        {"TooSmall", QStringLiteral("-2147483649"), std::nullopt, QStringLiteral("-2147483649"), std::nullopt},
        {"MinusFive", QStringLiteral("-5"), 0xFFFFFFFBu, QStringLiteral("-5"), std::nullopt},
        {"Unsigned", QStringLiteral("4294967291"), 0xFFFFFFFBu, QStringLiteral("4294967291"), std::nullopt},
        {"PlusSign", QStringLiteral("+7"), 7u, QStringLiteral("+7"), std::nullopt},
        {"LeadingZeros", QStringLiteral("007"), 7u, QStringLiteral("007"), std::nullopt},
        {"ManyDigits", QStringLiteral("000000000000000000004464"), 4464u, QStringLiteral("000000000000000000004464"),
         std::nullopt},
        {"Huge", QStringLiteral("99999999999999999999999"), std::nullopt, QStringLiteral("99999999999999999999999"),
         std::nullopt},
        {"Hex", QStringLiteral("0x10"), std::nullopt, QStringLiteral("0x10"), std::nullopt},
        {"Trailing", QStringLiteral("5x"), std::nullopt, QStringLiteral("5x"), std::nullopt},
        {"Blank", QStringLiteral(" 5"), std::nullopt, QStringLiteral(" 5"), std::nullopt},
        {"Decimal", QStringLiteral("5.0"), std::nullopt, QStringLiteral("5.0"), std::nullopt},
        {"SignOnly", QStringLiteral("-"), std::nullopt, QStringLiteral("-"), std::nullopt},
        {"Empty", QString(), std::nullopt, QString(), std::nullopt},
        {"Text", QStringLiteral("abc"), std::nullopt, QStringLiteral("abc"), std::nullopt},
        {"Semicolon", QStringLiteral("a;b"), std::nullopt, QStringLiteral("a;b"), std::nullopt},
        {"Spaced", QStringLiteral("  spaced "), std::nullopt, QStringLiteral("  spaced "), std::nullopt},
        {"Commas", longText, std::nullopt, longText, std::nullopt},
        {"Unicode", QStringLiteral("下载 目录"), std::nullopt, QStringLiteral("下载 目录"), std::nullopt},
        // What a hand edit "1, 2" (unquoted) gives: a list, joined with ", ".
        {"List", QStringList{QStringLiteral("1"), QStringLiteral("2")}, std::nullopt, QStringLiteral("1, 2"),
         std::nullopt},
        {"NumberVariant", QVariant(42), 42u, QStringLiteral("42"), std::nullopt},
        {"BoolVariant", QVariant(true), std::nullopt, QStringLiteral("true"), std::nullopt},
        {"Binary", QByteArray("\x01\x00\x02", 3), std::nullopt, std::nullopt, QByteArray("\x01\x00\x02", 3)},
        {"BinaryDigits", QByteArray("5"), std::nullopt, std::nullopt, QByteArray("5")},
        {"EmptyBinary", QByteArray(), std::nullopt, std::nullopt, QByteArray()},
        {"Point", QPoint(1, 2), std::nullopt, std::nullopt, std::nullopt},
    };

    // The file is written before any CProfile exists, so the profile has to take every value from
    // disk.
    const QString path = iniPath(UseFreshConfigHome());
    // Rows with no stored value are skipped, so "Missing" has no key in the file at all.
    WriteIniFixture(path, [&](QSettings& settings) {
        for (const KindRow& row : rows)
            if (row.stored)
                settings.setValue(QStringLiteral("Settings/") + QLatin1String(row.key), *row.stored);
    });

    // The assert stops the test if the profile resolved elsewhere; otherwise every row would read
    // defaults and fail without a clear cause.
    const CProfile profile;
    ASSERT_EQ(profile.FilePath(), path);
    for (const KindRow& row : rows) {
        // Names the row in any failure message from the loop body.
        SCOPED_TRACE(row.key);
        const QString key = QLatin1String(row.key);
        EXPECT_EQ(profile.GetProfileInt(SettingsSection(), key, kIntDefault), row.asInt.value_or(uint32_t(kIntDefault)));
        EXPECT_EQ(profile.GetProfileString(SettingsSection(), key, kStringDefault), row.asString.value_or(kStringDefault));
        // Pre-filled so a false return can be checked to leave the output alone; every row without
        // asBinary expects false and "untouched".
        QByteArray binary("untouched");
        EXPECT_EQ(profile.GetProfileBinary(SettingsSection(), key, &binary), row.asBinary.has_value());
        EXPECT_EQ(binary, row.asBinary.value_or(QByteArray("untouched")));
    }
}

// Here 2147483647 and 2147483648 both fit, the second taken as unsigned. "-1" wraps to 0xFFFFFFFF
// and "-0" is 0. A trailing blank, a doubled sign and a non-ASCII digit all give nullopt.
TEST(Profile, ParseDwordTextBounds)
{
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("2147483647")), 0x7FFFFFFFu);
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("2147483648")), 0x80000000u);
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("-1")), 0xFFFFFFFFu);
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("-0")), 0u);
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("5 ")), std::nullopt);
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("--5")), std::nullopt);
    EXPECT_EQ(CProfile::ParseDwordText(QStringLiteral("٣")), std::nullopt); // a non-ASCII digit
}

// Integers are written as signed decimal text; strings and binaries come back exactly.
TEST(Profile, WritesAndReadsBack)
{
    const QString path = iniPath(UseFreshConfigHome());
    // Mixes characters the INI writer has to escape or quote (semicolon, equals, quotes,
    // backslash, non-ASCII), so the read-back at the end covers that escaping.
    const QString longText = QStringLiteral("Mozilla/5.0 (KHTML, like Gecko) a;b=c \"q\" \\ 下载");
    {
        // Scoped so that this profile is gone, after its sync, before the file's bytes are read.
        CProfile profile;
        EXPECT_TRUE(profile.WriteProfileInt(SettingsSection(), QStringLiteral("Retries"), 4));
        EXPECT_TRUE(profile.WriteProfileInt(SettingsSection(), QStringLiteral("Port"), 4464));
        // -1 and INT32_MIN go to disk as "-1" and "-2147483648", and read back as 0xFFFFFFFF and
        // 0x80000000.
        EXPECT_TRUE(profile.WriteProfileInt(SettingsSection(), QStringLiteral("Negative"), -1));
        EXPECT_TRUE(profile.WriteProfileInt(SettingsSection(), QStringLiteral("Lowest"), INT32_MIN));
        EXPECT_TRUE(profile.WriteProfileString(SettingsSection(), QStringLiteral("Text"), longText));
        EXPECT_TRUE(profile.WriteProfileString(SettingsSection(), QStringLiteral("Spaced"), QStringLiteral("  spaced ")));
        // A string that looks like QSettings' byte-array marker; it must come back as this same
        // string, not as a binary.
        EXPECT_TRUE(profile.WriteProfileString(SettingsSection(), QStringLiteral("At"), QStringLiteral("@ByteArray(x)")));
        EXPECT_TRUE(profile.WriteProfileBinary(SettingsSection(), QStringLiteral("Bytes"), QByteArray("\xE4\x07\0\xFF", 4)));
        // Flushes the values to disk before the raw bytes are checked below.
        EXPECT_TRUE(profile.sync());
    }
    const QByteArray file = ReadFileBytes(path);
    // The bytes are streamed on failure so the whole file shows in the message.
    EXPECT_TRUE(file.startsWith("[Settings]\n")) << file.constData();
    EXPECT_TRUE(file.contains("\nRetries=4\n"));
    EXPECT_TRUE(file.contains("\nPort=4464\n"));
    EXPECT_TRUE(file.contains("\nNegative=-1\n"));
    EXPECT_TRUE(file.contains("\nLowest=-2147483648\n"));
    EXPECT_TRUE(file.contains("\nBytes=@ByteArray("));

    // Parse the written file from disk (a copy, so that no cache is shared).
    const QString copy = TestEnvironment::root() + QStringLiteral("/written-copy.ini");
    // QFile::copy does not overwrite an existing target, so a copy left by an earlier run is
    // removed first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(path, copy));
    // Opened by explicit path, which reads the copy rather than the default file.
    const CProfile profile(copy);
    EXPECT_EQ(profile.GetProfileInt(SettingsSection(), QStringLiteral("Retries"), 0), 4u);
    EXPECT_EQ(profile.GetProfileInt(SettingsSection(), QStringLiteral("Negative"), 0), 0xFFFFFFFFu);
    EXPECT_EQ(profile.GetProfileInt(SettingsSection(), QStringLiteral("Lowest"), 0), 0x80000000u);
    EXPECT_EQ(profile.GetProfileString(SettingsSection(), QStringLiteral("Text")), longText);
    EXPECT_EQ(profile.GetProfileString(SettingsSection(), QStringLiteral("Spaced")), QStringLiteral("  spaced "));
    EXPECT_EQ(profile.GetProfileString(SettingsSection(), QStringLiteral("At")), QStringLiteral("@ByteArray(x)"));
    QByteArray bytes;
    EXPECT_TRUE(profile.GetProfileBinary(SettingsSection(), QStringLiteral("Bytes"), &bytes));
    EXPECT_EQ(bytes, QByteArray("\xE4\x07\0\xFF", 4));
    // A value of another kind counts as missing.
    EXPECT_FALSE(profile.GetProfileBinary(SettingsSection(), QStringLiteral("Retries"), &bytes));
    // The binary key reads as missing for int and string too, so the passed defaults 9 and "d"
    // come back.
    EXPECT_EQ(profile.GetProfileInt(SettingsSection(), QStringLiteral("Bytes"), 9), 9u);
    EXPECT_EQ(profile.GetProfileString(SettingsSection(), QStringLiteral("Bytes"), QStringLiteral("d")), QStringLiteral("d"));
}

// A backslash in the section names a subkey, as later layouts use it.
TEST(Profile, SubkeySection)
{
    const QString path = iniPath(UseFreshConfigHome());
    {
        CProfile profile;
        // The backslash section becomes a WindowPlacement\ShowCmd key inside [Settings], as the
        // file check below shows.
        profile.WriteProfileInt(QStringLiteral("Settings\\WindowPlacement"), QStringLiteral("ShowCmd"), 3);
        profile.sync();
        // Read back before the profile ends, through the same mapping of section to key.
        EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings\\WindowPlacement"), QStringLiteral("ShowCmd"), 0), 3u);
    }
    EXPECT_TRUE(ReadFileBytes(path).contains("[Settings]\nWindowPlacement\\ShowCmd=3\n"));
    // Seen through plain QSettings, the same entry is the group path
    // Settings/WindowPlacement/ShowCmd.
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Settings/WindowPlacement/ShowCmd")).toString(), QStringLiteral("3"));
}

TEST(Profile, DefaultFilePathFollowsXdgConfigHome)
{
    const QString config = UseFreshConfigHome();
    // The path is built under whatever config home UseFreshConfigHome set up.
    EXPECT_EQ(CProfile::DefaultFilePath(), config + QStringLiteral("/Orlmark/Vandrel/4.3.ini"));
}

// Reading creates nothing; the first write creates the folders 0700 and the file
// 0600 before QSettings writes it, and the modes stay across rewrites.
TEST(Profile, FirstWriteCreatesPrivateFolderAndFile)
{
    const QString config = UseFreshConfigHome();
    const QString path = iniPath(config);
    {
        CProfile profile;
        // A read that finds nothing, and a sync with nothing to write, must leave even the top
        // folder uncreated.
        EXPECT_EQ(profile.GetProfileInt(SettingsSection(), QStringLiteral("X"), 5), 5u);
        EXPECT_TRUE(profile.sync());
        EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/Orlmark")));

        // With mask 0 nothing is removed from the requested modes, so the 0700 and 0600 seen next
        // come from the layer itself; the old mask is restored right after the write.
        const mode_t oldMask = ::umask(0);
        EXPECT_TRUE(profile.WriteProfileString(SettingsSection(), QStringLiteral("HttpProxyPassword"), QStringLiteral("secret")));
        ::umask(oldMask);
        EXPECT_EQ(FileMode(config + QStringLiteral("/Orlmark")), 0700);
        EXPECT_EQ(FileMode(config + QStringLiteral("/Orlmark/Vandrel")), 0700);
        EXPECT_EQ(FileMode(path), 0600);
        // The write only created the file empty; its values reach it at the sync below.
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_TRUE(profile.sync());
    }
    EXPECT_EQ(FileMode(path), 0600);
    EXPECT_TRUE(ReadFileBytes(path).contains("HttpProxyPassword=secret"));
    {
        // A second profile rewrites the existing file, and the modes must survive that rewrite.
        CProfile profile;
        profile.WriteProfileInt(SettingsSection(), QStringLiteral("Y"), 1);
        EXPECT_TRUE(profile.sync());
    }
    EXPECT_EQ(FileMode(path), 0600);
    EXPECT_EQ(FileMode(config + QStringLiteral("/Orlmark/Vandrel")), 0700);
}

// Only folders the layer creates get 0700; an existing one keeps its mode.
TEST(Profile, ExistingFolderKeepsItsMode)
{
    const QString config = UseFreshConfigHome();
    // The top folder is made beforehand with 0755, so the layer finds it existing and must not
    // change it.
    ASSERT_TRUE(QDir().mkdir(config + QStringLiteral("/Orlmark")));
    ASSERT_EQ(::chmod(QFile::encodeName(config + QStringLiteral("/Orlmark")).constData(), 0755), 0);
    CProfile profile;
    profile.WriteProfileInt(SettingsSection(), QStringLiteral("Y"), 1);
    EXPECT_TRUE(profile.sync());
    EXPECT_EQ(FileMode(config + QStringLiteral("/Orlmark")), 0755);
    // The subfolder below it is still created by the layer, so it gets 0700.
    EXPECT_EQ(FileMode(config + QStringLiteral("/Orlmark/Vandrel")), 0700);
    EXPECT_EQ(FileMode(iniPath(config)), 0600);
}

// A file removed between the first write and the sync is made again, 0600.
TEST(Profile, FileRemovedBeforeSyncIsRecreatedPrivate)
{
    const QString path = iniPath(UseFreshConfigHome());
    CProfile profile;
    profile.WriteProfileInt(SettingsSection(), QStringLiteral("Y"), 1);
    // The file is gone after the write but before the sync; the sync has to create it again with
    // 0600.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(profile.sync());
    EXPECT_EQ(FileMode(path), 0600);
    EXPECT_TRUE(ReadFileBytes(path).contains("Y=1"));
}

// A file made with another mode (by hand, or by an older version) is narrowed to
// 0600 by the first sync that writes, before the values reach it; reading and a
// sync with nothing to write leave its mode alone.
TEST(Profile, AWriteMakesAnExistingOpenFileOwnerOnly)
{
    const QString path = iniPath(UseFreshConfigHome());
    WriteIniFixture(path, [](QSettings& settings) { settings.setValue(QStringLiteral("Settings/X"), 1); });
    // Mimics a file made with a wider mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    {
        CProfile profile;
        EXPECT_EQ(profile.GetProfileInt(SettingsSection(), QStringLiteral("X"), 0), 1u);
        EXPECT_TRUE(profile.sync());
        // Reading and a sync with nothing pending keep the 0644.
        EXPECT_EQ(FileMode(path), 0644);
        EXPECT_TRUE(profile.WriteProfileString(SettingsSection(), QStringLiteral("HttpProxyPassword"),
                                               QStringLiteral("secret")));
        EXPECT_TRUE(profile.sync());
        EXPECT_EQ(FileMode(path), 0600);
    }
    EXPECT_TRUE(ReadFileBytes(path).contains("HttpProxyPassword=secret"));
    // The value that was already in the file survives the rewrite that narrowed the mode.
    EXPECT_TRUE(ReadFileBytes(path).contains("X=1"));
}
