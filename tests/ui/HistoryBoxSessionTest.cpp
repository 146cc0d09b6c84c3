// The add dialog's history boxes typed into on a real X server: Qt's editable
// boxes completed a prefix of a history entry to the whole entry, and the
// completed address and folder were used.
#include "app/History.h"
#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadListFile.h"
#include "platform/BinaryReader.h"
#include "support/SessionProgram.h"
#include "support/TestEnvironment.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <exception>
#include <memory>
#include <utility>

namespace {

// Capacity given to each seeded history, which holds a single entry.
constexpr int kHistoryCapacity = 10;

// The URL and folder of each row in a list file; empty while it is missing or unreadable.
std::vector<std::pair<QString, QString>> ListedRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Without a header count the loop runs zero times and no rows come back.
    const std::optional<uint32_t> count = CDownloadListFile::ReadHeader(file);
    std::vector<std::pair<QString, QString>> rows;
    try {
        BinaryReader archive(&file);
        for (uint32_t i = 0; count && i < *count; ++i) {
            const std::unique_ptr<CDownloadItem> item = CDownloadListFile::ReadRecord(archive);
            // Each record's downloader gives the row's address and folder.
            rows.emplace_back(item->m_pDownloader->GetUrl(), item->m_pDownloader->GetDownloadLocation());
        }
    } catch (const std::exception&) {
        // A read error, such as from a file still being written, gives an empty list, so the
        // caller's poll tries again.
        return {};
    }
    return rows;
}

// Writes a history holding only `text` and returns whether it was saved.
bool SaveHistory(const QString& path, const QString& text)
{
    CHistory history;
    history.SetCapacity(kHistoryCapacity);
    history.Add(text, false);
    return history.Save(path);
}

} // namespace

// Seeds each history with a longer entry, types only a prefix of it, and expects the saved row to
// hold exactly the prefixes. It skips when the X tools are missing.
TEST(HistoryBoxSessionTest, APrefixOfAHistoryEntryTypedIntoEachBoxIsAddedAsTyped)
{
    const QString missing = XSession::missingText({u"Xvfb"_qs, u"openbox"_qs, u"xdotool"_qs});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    XSession session;
    ASSERT_TRUE(session.start()) << session.errorText().toStdString();
    const QString root = TestEnvironment::root() + u"/history-session"_qs;
    SessionProgram program(session, root);

    const QString typedFolder = root + u"/dirs/proj"_qs;
    const QString folderEntry = typedFolder + u"ects-2024"_qs;
    const QString typedUrl = u"http://127.0.0.1:9/pkg/tool-1.2"_qs;
    const QString urlEntry = typedUrl + u".3.tar.gz"_qs;
    // Both the typed folder and the longer entry exist, so either would be a usable folder.
    ASSERT_TRUE(QDir().mkpath(typedFolder) && QDir().mkpath(folderEntry));
    const QString data = program.dataHome() + u"/Vandrel"_qs;
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(SaveHistory(data + u"/UrlsHistory.vrh"_qs, urlEntry));
    ASSERT_TRUE(SaveHistory(data + u"/DownloadLocations.vrh"_qs, folderEntry));

    ASSERT_TRUE(program.start()) << program.errorText().toStdString();
    xcb_window_t mainWindow = XCB_NONE;
    // Waits until the program has exactly one window and that window has the focus.
    ASSERT_TRUE(SessionProgram::waitFor([&] {
        const std::vector<xcb_window_t> windows = program.windows();
        mainWindow = windows.size() == 1 ? windows.front() : XCB_NONE;
        return mainWindow != XCB_NONE && program.focus() == mainWindow;
    })) << "the main window never got the focus";

    // Whatever window takes the focus after Insert, other than the main one, is taken as the add
    // dialog.
    program.keys({u"Insert"_qs});
    xcb_window_t addDialog = XCB_NONE;
    ASSERT_TRUE(SessionProgram::waitFor([&] {
        addDialog = program.focus();
        return addDialog != mainWindow && addDialog != XCB_NONE;
    })) << "no add dialog came up";

    // The address box has the focus; the folder box is reached by its label's key.
    program.type(typedUrl);
    // ctrl+a selects the folder box's text so the typed folder replaces it. alt+t is then expected
    // to add the download.
    program.keys({u"alt+c"_qs, u"ctrl+a"_qs});
    program.type(typedFolder);
    program.keys({u"alt+t"_qs});

    const QString autosave = data + u"/DefaultDownloadList.vrl"_qs;
    const std::vector<std::pair<QString, QString>> added = {{typedUrl, typedFolder}};
    // Polls the autosave list until it holds just the typed address and folder. On failure it
    // prints the first row, or "nothing".
    EXPECT_TRUE(SessionProgram::waitFor([&] { return ListedRows(autosave) == added; }))
        << "saved: " << (ListedRows(autosave).empty() ? std::string("nothing")
                                                        : (ListedRows(autosave)[0].first + u' '
                                                           + ListedRows(autosave)[0].second)
                                                              .toStdString());
    EXPECT_TRUE(program.stop());
}
