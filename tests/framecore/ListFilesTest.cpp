/*
 * Checks CListFiles, which moves the rows of a CDownloadList to and from binary list files, the
 * autosave and plain-text URL lists. Each test writes input bytes into the test folder with the
 * ListFixtures helpers and imports them into rows. It then checks the ok, failure, count, existing
 * and lines fields of ListFileResult and the URLs of the rows. Several tests write the rows out
 * again and compare the bytes exactly. The fixture's files object works on the fixture's rows, and
 * some tests build a fresh list with its own CListFiles so that nothing already loaded interferes.
 */
#include "ListFixtures.h"
#include "RowsFixture.h"

#include "app/VandrelCore.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/ListFiles.h"
#include "support/ProfileFixture.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QStringEncoder>

namespace {

class ListFilesTest : public RowsFixture
{
protected:
    // LoadAutosave and SaveAutosave use this file, and the copies set aside take its name plus a
    // suffix.
    static QString AutosavePath() { return DataFolder() + QStringLiteral("/DefaultDownloadList.vrl"); }

    CListFiles files{rows};
};

TEST_F(ListFilesTest, HandMadeListReadsAndWritesBackByteForByte)
{
    const ListFileResult read = files.ImportList(WriteTempFile(QStringLiteral("in.vrl"), kWorkedExample));
    ASSERT_TRUE(read.ok) << read.failure.toStdString();
    // No row existed before the import, so existing is 0.
    EXPECT_EQ(read.count, 1u);
    EXPECT_EQ(read.existing, 0u);
    ASSERT_EQ(rows.GetItemCount(), 1);
    const CDownloadItem& item = *rows.GetItem(0);
    EXPECT_TRUE(item.IsScheduled());
    // A scheduled row is not queued when it is loaded.
    EXPECT_FALSE(item.IsQueued());
    EXPECT_EQ(item.m_pDownloader->GetState(), Completed);
    EXPECT_EQ(item.m_pDownloader->GetLocalFileName(), QStringLiteral("/tmp/dl/a.zip"));

    const QString out = TempPath(QStringLiteral("out.vrl"));
    const ListFileResult written = files.ExportList(out, true);
    ASSERT_TRUE(written.ok) << written.failure.toStdString();
    EXPECT_EQ(written.count, 1u);
    // The output matching the input exactly shows that every field read is written back unchanged.
    EXPECT_EQ(ReadFileBytes(out), kWorkedExample);
}

// A long list is written in pieces: none may be lost or written twice.
TEST_F(ListFilesTest, AListLargerThanOnePieceWritesAndReadsBackByteForByte)
{
    // Each row's description is kMaxStoredTextLength copies of one character, different for each
    // row (U+4E00 plus the row number). A piece that is lost or written twice therefore changes
    // the bytes.
    constexpr int kRows = 300; // each record over 4 KB with its description
    for (int row = 0; row < kRows; ++row) {
        AddUrlRows(rows, {QStringLiteral("http://h/%1.zip").arg(row)});
        rows.GetItem(row)->m_pDownloader->SetDescription(
            QString(CHttpDownloader::kMaxStoredTextLength, QChar(u'\x4e00' + row)));
    }
    const QString first = TempPath(QStringLiteral("first.vrl"));
    ASSERT_TRUE(files.ExportList(first, true).ok);
    const QByteArray written = ReadFileBytes(first);
    // More than 1 MiB (1 << 20 = 1048576 bytes), so the export cannot have been written in a
    // single small piece.
    ASSERT_GT(written.size(), 1 << 20);

    CDownloadList other;
    CListFiles otherFiles(other);
    ASSERT_TRUE(otherFiles.ImportList(first).ok);
    ASSERT_EQ(other.GetItemCount(), kRows);
    const QString second = TempPath(QStringLiteral("second.vrl"));
    ASSERT_TRUE(otherFiles.ExportList(second, true).ok);
    // The list rebuilt from the first file must write the same bytes, so the pieces joined up
    // exactly.
    EXPECT_EQ(ReadFileBytes(second), written);
}

TEST_F(ListFilesTest, HeaderIsCheckedExceptForTheReservedBytes)
{
    // Drops the 12-byte header (4 magic bytes, two 16-bit fields and a 32-bit count, as ListHeader
    // writes it), leaving only the record.
    const QByteArray record = kWorkedExample.mid(12);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"reserved bytes set", QByteArray::fromHex("56524c460200ffff01000000") + record, true},
        {"version 3", QByteArray::fromHex("56524c460300000001000000") + record, false},
        {"wrong magic", QByteArray::fromHex("56524c580200000001000000") + record, false},
        {"11 bytes", QByteArray::fromHex("56524c4602000000010000"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDownloadList fresh;
        const ListFileResult result = CListFiles(fresh).ImportList(WriteTempFile(QStringLiteral("h.vrl"), c.bytes));
        EXPECT_EQ(result.ok, c.valid);
        // A rejected header reports kInvalidFile, and an accepted one reports an empty failure.
        EXPECT_EQ(result.failure, c.valid ? QString() : CListFiles::kInvalidFile);
        EXPECT_EQ(fresh.GetItemCount(), c.valid ? 1 : 0);
    }
}

TEST_F(ListFilesTest, AnUnreadableAutosaveIsCopiedAsideKeepingEarlierCopies)
{
    // A missing autosave counts as success. It loads no rows and does not create the file.
    EXPECT_TRUE(files.LoadAutosave()) << "a first start: nothing there";
    EXPECT_EQ(rows.GetItemCount(), 0);
    EXPECT_FALSE(QFile::exists(AutosavePath()));

    QDir().mkpath(DataFolder());
    // The header promises two records, but only a stray byte follows the first full one.
    const QByteArray damaged = ListHeader(2) + CompletedRecord(QStringLiteral("http://h/1"), {}) + "\x05";
    for (const QString& copy : {QStringLiteral(".bad"), QStringLiteral(".bad.1")}) {
        QFile::remove(AutosavePath());
        QFile file(AutosavePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        CDownloadList next;
        EXPECT_TRUE(CListFiles(next).LoadAutosave());
        // The readable row is still loaded, and loading still reports success.
        EXPECT_EQ(RowUrls(next), QStringList{QStringLiteral("http://h/1")});
        // The first damaged load is copied to .bad and the second to .bad.1, so the earlier copy
        // is kept.
        EXPECT_EQ(ReadFileBytes(AutosavePath() + copy), damaged) << copy.toStdString();
    }
}

// Lists as other programs write them: a byte-order mark decides the encoding
// whatever the setting says; without one, clean UTF-8 is UTF-8 and the setting
// decides the rest.
TEST_F(ListFilesTest, TextListsReadByTheirByteOrderMarkAndCountBlankDuplicateAndInvalidLinesNowhere)
{
    // Five lines: two new URLs, a blank line, a line that is not a URL, and a duplicate of the row
    // each case starts with.
    const QString text = QStringLiteral("http://h/new1\r\n\r\nnot a url\r\nhttp://h/dup\r\nhttp://h/new2\r\n");
    const auto encoded = [&text](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool unicode;
        bool used; // else nothing imported, every line unusable
    } cases[] = {
        {"UTF-16LE mark, Unicode on", encoded(QStringConverter::Utf16LE, true), true, true},
        {"UTF-16LE mark, Unicode off", encoded(QStringConverter::Utf16LE, true), false, true},
        {"UTF-16BE mark, Unicode on", encoded(QStringConverter::Utf16BE, true), true, true},
        {"UTF-16BE mark, Unicode off", encoded(QStringConverter::Utf16BE, true), false, true},
        {"UTF-8 mark, Unicode on", encoded(QStringConverter::Utf8, true), true, true},
        {"UTF-8 mark, Unicode off", encoded(QStringConverter::Utf8, true), false, true},
        {"UTF-8, Unicode off", encoded(QStringConverter::Utf8, false), false, true},
        {"UTF-8, Unicode on", encoded(QStringConverter::Utf8, false), true, true},
        {"UTF-16LE, Unicode on", encoded(QStringConverter::Utf16LE, false), true, true},
        // Its NUL bytes keep it from being taken for UTF-8; the setting reads it as 8-bit.
        {"UTF-16LE, Unicode off", encoded(QStringConverter::Utf16LE, false), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1 turns the Unicode setting on and 0 turns it off.
        SettingStore(AppCore().m_settings.UnicodeImportExport, c.unicode ? 1 : 0);
        CDownloadList fresh;
        AddUrlRows(fresh, {QStringLiteral("http://h/dup")});
        const ListFileResult result = CListFiles(fresh).ImportTextList(WriteTempFile(QStringLiteral("list.txt"), c.bytes));
        EXPECT_TRUE(result.ok);
        const std::vector<uint32_t> counts = {result.count, result.existing};
        // The lines that cannot be used count nowhere: 2 imported, 1 already present. In the
        // unusable case both counts are 0.
        EXPECT_EQ(counts, c.used ? (std::vector<uint32_t>{2, 1}) : (std::vector<uint32_t>{0, 0}));
        if (c.used) {
            EXPECT_EQ(result.lines, 5u);
        }
        // New rows follow the existing row in file order.
        EXPECT_EQ(RowUrls(fresh), c.used ? QStringList({QStringLiteral("http://h/dup"), QStringLiteral("http://h/new1"),
                                                        QStringLiteral("http://h/new2")})
                                         : QStringList{QStringLiteral("http://h/dup")});
    }
}

TEST_F(ListFilesTest, TextImportSkipsALineTooLongForAListSoTheAutosaveKeepsTheOthers)
{
    SettingStore(AppCore().m_settings.UnicodeImportExport, 0);
    const QByteArray tooLong = "http://h/" + QByteArray(CHttpDownloader::kMaxStoredTextLength - 8, 'x');
    const QByteArray longest = "http://h/" + QByteArray(CHttpDownloader::kMaxStoredTextLength - 9, 'y');
    const ListFileResult result = files.ImportTextList(
        WriteTempFile(QStringLiteral("long.txt"), "http://h/a\r\n" + tooLong + "\r\n" + longest + "\r\n"));
    const std::vector<uint32_t> counts = {result.count, result.existing, result.lines};
    // The line that is too long is skipped but still counted as a line: 2 rows imported from 3
    // lines.
    EXPECT_EQ(counts, (std::vector<uint32_t>{2, 0, 3}));
    ASSERT_EQ(RowUrls(rows).size(), 2);
    EXPECT_EQ(RowUrls(rows)[1].size(), CHttpDownloader::kMaxStoredTextLength);
    files.SaveAutosave();
    // The autosave must begin with a valid header. The skipped line never reached the rows, so it
    // cannot spoil the saved list.
    EXPECT_TRUE(ReadFileBytes(AutosavePath()).startsWith(QByteArray::fromHex("56524c460200000002000000")));
}

// Lists written by hand or by other programs may carry credentials in their
// URLs: the downloads take them, unless a record has its own, and neither the
// rows nor the lists written from them keep them in a URL.
TEST_F(ListFilesTest, CredentialsInImportedUrlsBecomeTheDownloadsAndLeaveTheUrls)
{
    SettingStore(AppCore().m_settings.UnicodeImportExport, 0);
    // "p%40ss%3A1" is decoded to "p@ss:1". Bob gives no password. Once the credentials are
    // removed, the third and fourth lines duplicate Alice's URL, so 2 rows are imported and 2
    // already exist.
    const ListFileResult text = files.ImportTextList(WriteTempFile(
        QStringLiteral("credentials.txt"),
        "http://alice:p%40ss%3A1@h/a.zip\r\nhttp://bob@h/b.zip\r\nhttp://h/a.zip\r\nhttp://carol:c@h/a.zip\r\n"));
    EXPECT_EQ((std::vector<uint32_t>{text.count, text.existing}), (std::vector<uint32_t>{2, 2}));

    // The "%20" in Dave's password becomes a space. Erin's record has its own authorization, which
    // wins over her URL. Frank's URL without its credentials is already a row, so existing is 1.
    const QString list = WriteTempFile(
        QStringLiteral("credentials.vrl"),
        ListHeader(3) + CompletedRecord(QStringLiteral("http://dave:d%20e@h/c.zip"), {})
            + CompletedRecord(QStringLiteral("http://erin:e@h/d.zip"), {},
                              {1, QStringLiteral("own"), QStringLiteral("pw")})
            + CompletedRecord(QStringLiteral("http://frank:f@h/a.zip"), {}));
    const ListFileResult binary = files.ImportList(list);
    ASSERT_TRUE(binary.ok) << binary.failure.toStdString();
    EXPECT_EQ((std::vector<uint32_t>{binary.count, binary.existing}), (std::vector<uint32_t>{2, 1}));

    const QStringList urls = {QStringLiteral("http://h/a.zip"), QStringLiteral("http://h/b.zip"),
                              QStringLiteral("http://h/c.zip"), QStringLiteral("http://h/d.zip")};
    ASSERT_EQ(RowUrls(rows), urls);
    const struct
    {
        const char* userName;
        const char* password;
    } credentials[] = {{"alice", "p@ss:1"}, {"bob", ""}, {"dave", "d e"}, {"own", "pw"}};
    for (int row = 0; row < rows.GetItemCount(); ++row) {
        SCOPED_TRACE(row);
        const CHttpDownloader& download = *rows.GetItem(row)->m_pDownloader;
        EXPECT_TRUE(download.GetRequestOptions().useAuthorization);
        EXPECT_EQ(download.GetRequestOptions().userName, QString::fromUtf8(credentials[row].userName));
        EXPECT_EQ(download.GetRequestOptions().password, QString::fromUtf8(credentials[row].password));
        // Rows from the text list have an empty download URL. Rows from the binary list hold the
        // URL without its credentials.
        EXPECT_EQ(download.GetDownloadUrl(), row < 2 ? QString() : urls[row]);
    }

    const QString exported = TempPath(QStringLiteral("exported.txt"));
    ASSERT_TRUE(files.ExportTextList(exported, true).ok);
    // With Unicode off, the export is expected as 8-bit bytes, each URL ending in CRLF, with no
    // credentials in any line.
    EXPECT_EQ(ReadFileBytes(exported), urls.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}

} // namespace
