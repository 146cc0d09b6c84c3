/*
 * Tests the main frame's commands on the download list through its command table: Dispatch runs a
 * command and Query returns its enabled and checked state. The fixture makes a fresh data folder
 * and main frame and sends http, https and file URLs to a recorder, so no browser or file manager
 * is started. Rows come from AddDownload, optionally with a file on disk, and StartStalled runs
 * one against a local server that stops after the first bytes, so it stays running. Prompts are
 * scripted: each box takes the next answer, and `during` runs while it is open. Results are
 * checked in the list, the view's selection, the files on disk and the autosaved list read back by
 * Autosaved.
 */
#include "UiFixture.h"

#include "app/SettingsTypes.h"
#include "app/VandrelCore.h"
#include "app/gui/UiServices.h"
#include "dialogs/FixedDownloadDialog.h"
#include "dialogs/GroupDownloadDialog.h"
#include "dialogs/GroupDownloadGeneralPage.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/SpeedMeterWnd.h"
#include "mainframe/ToolBarCtrlEx.h"
#include "mainframe/core/DownloadItem.h"
#include "mainframe/core/DownloadListFile.h"
#include "platform/BinaryReader.h"
#include "platform/StringTable.h"
#include "platform/desktop/FileManagerItems.h"
#include "support/DownloadBuilder.h"
#include "support/FaultServer.h"
#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <list>
#include <memory>
#include <vector>

namespace {

// Every URL the desktop would have opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE so the URL handler can call it by the name "Open".
    Q_INVOKABLE void Open(const QUrl& url) { opened.append(url); }

    QList<QUrl> opened;
};

// The desktop's file manager as far as ShowItems goes.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public slots:
    // Exported on the private bus; it records the URIs and ignores the second argument.
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }
};

class DownloadCommandsTest : public UiFixture
{
protected:
    DownloadCommandsTest() : folder(TestEnvironment::root() + QStringLiteral("/commands"))
    {
        // Starts each test with an empty folder, so the file checks only see files this test made.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "Open");
        frame = new CMainFrame;
        frame->Create();
    }

    ~DownloadCommandsTest() override
    {
        // The `frame &&` test covers a frame that was already deleted, since a QPointer then reads
        // null.
        for (int row = 0; frame && row < frame->List()->GetItemCount(); ++row) {
            CHttpDownloader* download = frame->List()->GetItem(row)->m_pDownloader;
            // Each downloader is paused and waited on until it has stopped, so no run outlives the
            // frame.
            download->RequestPause();
            EXPECT_TRUE(WaitFor([download] { return !download->IsRunning(); }));
        }
        delete frame;
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // A row in that state; with a file name, the download's own file (the
    // partial one unless Completed) exists in the folder.
    CDownloadItem* AddDownload(const QString& url, int32_t state, const QString& fileName = {})
    {
        auto* item = new CDownloadItem;
        item->m_pDownloader = new CHttpDownloader(url, folder, item);
        CHttpDownloader& download = *item->m_pDownloader;
        DownloadBuilder(download).SetState(state);
        if (!fileName.isEmpty()) {
            download.SetFileTitle(fileName);
            // An unfinished download's file is named with the .vrldownload suffix; a Completed one
            // uses the plain name.
            const QString path = FilePath(fileName + (state == Completed ? QString() : QStringLiteral(".vrldownload")));
            download.SetLocalFileName(path);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Any content will do; the tests only check whether the file exists.
            file.write("data");
        }
        frame->List()->AddItem(item);
        return item;
    }

    QString FilePath(const QString& name) const { return folder + u'/' + name; }

    // A download that really runs: the server sends the start of the body and
    // then nothing more. What came stays gathered while the read waits, so the
    // state, not the size on disk, tells that the body is coming.
    void StartStalled(CDownloadItem* item)
    {
        // The server sends headers for 100000 bytes but only 100 of them, so the run stays in
        // Transferring; a failed wait returns only from this helper.
        item->m_pDownloader->Start(false);
        ASSERT_TRUE(WaitFor([item] { return item->m_pDownloader->GetState() == Transferring; }));
    }

    QString StalledUrl() const { return stalling.url(QStringLiteral("/b.zip")); }

    void Select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = frame->View()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(frame->View()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    bool Dispatch(int id) { return frame->Commands().Dispatch(id); }
    CmdUI Query(int id) const { return frame->Commands().Query(id); }
    CDownloadItem* Item(int row) const { return frame->List()->GetItem(row); }
    int Rows() const { return frame->List()->GetItemCount(); }

    // The records of the autosaved list, or none when there is no list.
    static std::vector<std::unique_ptr<CDownloadItem>> Autosaved()
    {
        std::vector<std::unique_ptr<CDownloadItem>> items;
        QFile file(DataFolder() + QStringLiteral("/DefaultDownloadList.vrl"));
        if (!file.open(QIODevice::ReadOnly))
            return items;
        const std::optional<uint32_t> count = CDownloadListFile::ReadHeader(file);
        BinaryReader reader(&file);
        // A missing header yields nullopt, so the loop reads no records.
        for (uint32_t i = 0; count && i < *count; ++i)
            items.push_back(CDownloadListFile::ReadRecord(reader));
        return items;
    }

    // Each request gets the 100-byte start of its body and then a stall, which keeps
    // StartStalled's download running.
    FaultServer stalling{[](const FaultServer::Request&) {
        return FaultServer::Script{
            FaultServer::send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100, 'b')),
            FaultServer::stall()};
    }};
    const QString folder;
    UrlRecorder urls;
    // A QPointer, so the destructor can tell if the frame was already deleted.
    QPointer<CMainFrame> frame;
};

TEST_F(DownloadCommandsTest, DeleteWithFilesTakesTheIdleRowsWithTheirOwnFilesAndLeavesARunningOneSelected)
{
    AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), Paused, QStringLiteral("a.zip"));
    // No file name: this row only needs to run, not to own a file.
    CDownloadItem* running = AddDownload(StalledUrl(), NeedToPrepare);
    AddDownload(QStringLiteral("http://127.0.0.1:9/c.zip"), Completed, QStringLiteral("c.zip"));
    Select({0, 1, 2});
    ASSERT_TRUE(Query(ID_DOWNLOAD_DELETE_WITH_FILES).enabled);
    prompts.answers = {IDYES};
    // The row starts while the question is open, so the command has to check the state again after
    // the answer.
    prompts.during = [&] { StartStalled(running); }; // a selected row starts while the box is open
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_DELETE_WITH_FILES));

    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, LoadResString(TextId::ConfirmDeleteWithFiles));
    EXPECT_EQ(prompts.boxes[0].flags, MB_YESNO | MB_ICONWARNING);
    // The idle rows go with their files, partial or complete; the row that started stays.
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Item(0), running);
    EXPECT_TRUE(running->m_pDownloader->IsRunning());
    // The running row stays selected and becomes row 0.
    EXPECT_EQ(frame->View()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("a.zip.vrldownload"))));
    EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("c.zip"))));
    // The autosaved list is written after the removal and holds only the remaining row.
    EXPECT_EQ(Autosaved().size(), 1u);
    EXPECT_FALSE(Query(ID_DOWNLOAD_DELETE).enabled) << "a selected row runs";
}

TEST_F(DownloadCommandsTest, PlainDeleteKeepsTheFilesAndAnythingButYesKeepsTheRows)
{
    AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), Paused, QStringLiteral("a.zip"));
    AddDownload(QStringLiteral("http://127.0.0.1:9/c.zip"), Completed, QStringLiteral("c.zip"));
    Select({0, 1});
    // Anything but Yes keeps the rows.
    prompts.answers = {IDNO};
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_DELETE));
    EXPECT_EQ(Rows(), 2);
    prompts.answers = {IDYES};
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_DELETE));
    EXPECT_EQ(prompts.boxes.last().text, LoadResString(TextId::ConfirmDelete));
    EXPECT_EQ(Rows(), 0);
    // Plain Delete removes rows only; partial and completed files both stay.
    EXPECT_TRUE(QFileInfo::exists(FilePath(QStringLiteral("a.zip.vrldownload"))));
    EXPECT_TRUE(QFileInfo::exists(FilePath(QStringLiteral("c.zip"))));
    EXPECT_TRUE(Autosaved().empty());
}

TEST_F(DownloadCommandsTest, RemoveCompletedTakesOnlyCompletedRowsWithoutAQuestionAndSavesOnlyThen)
{
    for (int i = 0; i < 5; ++i)
        AddDownload(QStringLiteral("http://127.0.0.1:9/%1.zip").arg(i), NeedToPrepare);
    // With no Completed row the command is disabled, does nothing, and does not write the list
    // file.
    EXPECT_FALSE(Query(ID_REMOVE_COMPLETED).enabled);
    EXPECT_FALSE(Dispatch(ID_REMOVE_COMPLETED));
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + QStringLiteral("/DefaultDownloadList.vrl"))) << "nothing saved";

    for (int row : {1, 3}) {
        DownloadBuilder(*Item(row)->m_pDownloader).SetState(Completed);
        // Setting the state directly does not wake the row, so the row is woken here.
        Item(row)->Wake(); // a run that ends Completed has woken its row
    }
    Item(3)->m_pDownloader->SetLocalFileName(FilePath(QStringLiteral("3.zip")));
    // A completed file on disk must survive the removal.
    QFile(FilePath(QStringLiteral("3.zip"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(Dispatch(ID_REMOVE_COMPLETED));
    // Removing completed rows asks nothing.
    EXPECT_TRUE(prompts.boxes.isEmpty());
    ASSERT_EQ(Rows(), 3);
    for (int row = 0; row < Rows(); ++row)
        EXPECT_NE(int32_t(Item(row)->m_pDownloader->GetState()), Completed);
    EXPECT_TRUE(QFileInfo::exists(FilePath(QStringLiteral("3.zip"))));
    EXPECT_EQ(Autosaved().size(), 3u);
}

// Many rows go at once: what stays must look as if they had gone one by one.
// Row patterns: 'x' marks a row that goes (Completed for Remove completed,
// selected for Delete), 's' a row that stays selected, '.' any other row.
TEST_F(DownloadCommandsTest, RemovingManyRowsKeepsTheIndexSelectionCurrentRowPositionsAndDialogsOfTheRest)
{
    struct Case
    {
        int command;
        const char* rows;
        int current;         // the current row before
        int currentAfter;    // the row that is current after; -1: none
    };
    const Case cases[] = {
        {ID_REMOVE_COMPLETED, "xx.sxs.xxx.s.x", 1, 0},   // runs and single rows, a selected row goes
        {ID_REMOVE_COMPLETED, "x.s.xxxxs.xx", 5, 3},     // the current row goes: the next that stays
        {ID_REMOVE_COMPLETED, ".s.x.xx", 6, 3},          // the last rows go: the one before
        {ID_REMOVE_COMPLETED, "xs..", 2, 1},             // only the first row
        {ID_REMOVE_COMPLETED, "xxxx", 2, -1},            // every row
        {ID_DOWNLOAD_DELETE, "xx..x.xxx.x", 4, 2},
        {ID_DOWNLOAD_DELETE, "....x", 4, 3},
        {ID_DOWNLOAD_DELETE, "xxx", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Each case starts with an empty list, because the previous one deleted every row at its
        // end.
        const int count = int(qstrlen(c.rows));
        std::vector<CDownloadItem*> items;
        std::vector<QPointer<QObject>> dialogs;
        std::vector<int> goes;
        for (int row = 0; row < count; ++row) {
            const bool gone = c.rows[row] == 'x';
            const bool completed = gone && c.command == ID_REMOVE_COMPLETED;
            items.push_back(AddDownload(QStringLiteral("http://127.0.0.1:9/%1.zip").arg(row),
                                        completed ? Completed : Paused));
            // Each row gets a dialog object; only the dialogs of removed rows may be deleted.
            items.back()->SetDialog(new QObject);
            dialogs.emplace_back(items.back()->Dialog());
            if (gone)
                goes.push_back(row);
        }
        QItemSelectionModel* selection = frame->View()->selectionModel();
        selection->clearSelection();
        for (int row = 0; row < count; ++row) {
            const bool selected = c.rows[row] == 's' || (c.rows[row] == 'x' && c.command == ID_DOWNLOAD_DELETE);
            if (selected)
                selection->select(frame->View()->model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // For Remove completed, the first row that goes is also selected, so the selection loses a
        // row as well.
        if (c.command == ID_REMOVE_COMPLETED)
            selection->select(frame->View()->model()->index(goes.front(), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(frame->View()->model()->index(c.current, 2), QItemSelectionModel::NoUpdate);
        // Taken before the removal; afterwards no lookup by this id may find it.
        const uint64_t goneId = items[size_t(goes.front())]->m_nId;
        prompts.answers = {IDYES};
        ASSERT_TRUE(Dispatch(c.command));

        std::vector<CDownloadItem*> kept;
        std::vector<int> keptSelected;
        for (int row = 0; row < count; ++row) {
            const bool gone = c.rows[row] == 'x';
            // Exactly the dialogs of removed rows are deleted.
            EXPECT_EQ(dialogs[size_t(row)].isNull(), gone) << row;
            EXPECT_EQ(frame->List()->FindItem(QStringLiteral("http://127.0.0.1:9/%1.zip").arg(row), {}, {}), !gone) << row;
            if (gone)
                continue;
            // Positions of the kept 's' rows after renumbering, which must be the selection
            // afterwards.
            if (c.rows[row] == 's')
                keptSelected.push_back(int(kept.size()));
            kept.push_back(items[size_t(row)]);
        }
        ASSERT_EQ(Rows(), int(kept.size()));
        EXPECT_EQ(frame->List()->FindItemById(goneId), nullptr);
        for (int row = 0; row < Rows(); ++row) {
            EXPECT_EQ(Item(row), kept[size_t(row)]);
            // The survivors keep their order and have their row numbers, view data and id lookup
            // renumbered to match.
            EXPECT_EQ(Item(row)->m_nRow, row);
            EXPECT_EQ(frame->View()->GetItemData(row), quintptr(Item(row))) << "the view shows the list's rows";
            EXPECT_EQ(frame->List()->FindItemById(Item(row)->m_nId), Item(row));
        }
        EXPECT_EQ(frame->View()->GetSelectedRows(), keptSelected);
        EXPECT_EQ(frame->View()->currentIndex().row(), c.currentAfter);
        if (c.currentAfter >= 0) {
            EXPECT_EQ(frame->View()->currentIndex().column(), 2);
        }
        EXPECT_EQ(Autosaved().size(), kept.size());

        selection->clearSelection();
        prompts.answers = {IDYES};
        // Deletes every remaining row so the next case starts empty.
        frame->View()->selectAll();
        Dispatch(ID_DOWNLOAD_DELETE);
        ASSERT_EQ(Rows(), 0);
    }
}

TEST_F(DownloadCommandsTest, ResetStartsAnIdleRowAfreshAndLeavesQueuedOrRunningRowsAlone)
{
    CDownloadItem* paused = AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), Paused, QStringLiteral("a.zip"));
    CHttpDownloader& download = *paused->m_pDownloader;
    // A download URL and a description, so the test can see which fields reset clears and which it
    // keeps.
    download.SetDownloadUrl(QStringLiteral("http://127.0.0.1:9/mirror/a.zip"));
    download.SetDescription(QStringLiteral("kept"));
    QPointer<QObject> dialog = new QObject;
    paused->SetDialog(dialog);
    CDownloadItem* queued = AddDownload(QStringLiteral("http://127.0.0.1:9/q.zip"), Paused, QStringLiteral("q.zip"));
    Select({0, 1});
    prompts.answers = {IDYES};
    // Queued while the question is open, so the command has to check the state again after the
    // answer.
    prompts.during = [queued] { queued->SetQueued(true); }; // queued while the box is open
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_RESET));

    EXPECT_EQ(prompts.boxes.last().text, LoadResString(TextId::ConfirmReset));
    // A row's open dialog is closed before the row is reset.
    EXPECT_FALSE(dialog) << "its dialog was closed first";
    EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("a.zip.vrldownload"))));
    QString status;
    paused->GetStatusText(status);
    EXPECT_EQ(status, LoadResString(TextId::New));
    // The row that became queued is left as it was, file included.
    EXPECT_EQ(queued->m_pDownloader->GetState(), Paused);
    EXPECT_TRUE(QFileInfo::exists(FilePath(QStringLiteral("q.zip.vrldownload"))));
    EXPECT_FALSE(Query(ID_DOWNLOAD_RESET).enabled) << "a selected row is queued";

    const auto saved = Autosaved();
    ASSERT_EQ(saved.size(), 2u);
    const CHttpDownloader& record = *saved[0]->m_pDownloader;
    // The saved record is back to NeedToPrepare with the resolved URL, title and file cleared; the
    // entered URL, location and description are kept.
    EXPECT_EQ(record.GetState(), NeedToPrepare);
    EXPECT_TRUE(record.GetDownloadUrl().isEmpty());
    EXPECT_TRUE(record.GetFileTitle().isEmpty());
    EXPECT_TRUE(record.GetLocalFileName().isEmpty());
    EXPECT_EQ(record.GetUrl(), QStringLiteral("http://127.0.0.1:9/a.zip"));
    EXPECT_EQ(record.GetDownloadLocation(), folder);
    EXPECT_EQ(record.GetDescription(), QStringLiteral("kept"));
}

TEST_F(DownloadCommandsTest, TheRowCommandsAreEnabledByTheSelection)
{
    AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), NeedToPrepare);
    AddDownload(QStringLiteral("http://127.0.0.1:9/b.zip"), Paused);
    AddDownload(QStringLiteral("http://127.0.0.1:9/c.zip"), Completed);
    // Per selection, commands that must be enabled and commands that must be disabled; commands
    // not listed are not checked for that selection.
    struct Case
    {
        std::initializer_list<int> rows;
        std::initializer_list<int> enabled;
        std::initializer_list<int> disabled;
    };
    const Case cases[] = {
        {{}, {ID_START_ALL, ID_SELECT_ALL, ID_REMOVE_COMPLETED, ID_FILE_EXPORT_ALL, ID_FILE_IMPORT},
         {ID_FILE_EXPORT_SELECTED, ID_DOWNLOAD_DELETE, ID_DOWNLOAD_COPY_URL, ID_DOWNLOAD_PROPERTIES, ID_MOVE_UP, ID_SCHEDULE_ADD,
          ID_DOWNLOAD_RESET}},
        {{0}, {ID_MOVE_UP, ID_MOVE_DOWN, ID_MOVE_TO_TOP, ID_MOVE_TO_BOTTOM, ID_DOWNLOAD_COPY_URL,
               ID_DOWNLOAD_OPEN_IN_BROWSER, ID_DOWNLOAD_OPEN_LOCATION, ID_DOWNLOAD_DELETE, ID_SCHEDULE_ADD,
               ID_FILE_EXPORT_SELECTED},
         {ID_DOWNLOAD_OPEN_FILE}},
        {{0, 1, 2}, {ID_DOWNLOAD_DELETE, ID_DOWNLOAD_RESET},
         {ID_MOVE_UP, ID_MOVE_DOWN, ID_MOVE_TO_TOP, ID_MOVE_TO_BOTTOM, ID_DOWNLOAD_COPY_URL}},
        {{2}, {ID_DOWNLOAD_OPEN_FILE}, {ID_SCHEDULE_ADD, ID_SCHEDULE_REMOVE, ID_SCHEDULE_TOGGLE}},
    };
    for (const Case& c : cases) {
        Select(c.rows);
        for (int id : c.enabled)
            EXPECT_TRUE(Query(id).enabled) << id << " with " << c.rows.size() << " rows";
        for (int id : c.disabled)
            EXPECT_FALSE(Query(id).enabled) << id << " with " << c.rows.size() << " rows";
    }
}

TEST_F(DownloadCommandsTest, CopyUrlTakesTheUrlAsEnteredAndMovesAndSelectAllWorkOnTheRows)
{
    CDownloadItem* first = AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), NeedToPrepare);
    CDownloadItem* second = AddDownload(QStringLiteral("http://127.0.0.1:9/b.zip"), NeedToPrepare);
    CDownloadItem* third = AddDownload(QStringLiteral("http://127.0.0.1:9/c.zip"), NeedToPrepare);
    third->m_pDownloader->SetDownloadUrl(QStringLiteral("http://127.0.0.1:9/redirected/c.zip"));
    Select({2});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_COPY_URL));
    // The URL as entered is copied, not the download URL it resolved to.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/c.zip"));

    // Each move keeps the moved row selected: [c,a,b], then [a,c,b], [a,b,c], and finally [a,c,b].
    ASSERT_TRUE(Dispatch(ID_MOVE_TO_TOP));
    EXPECT_EQ(Item(0), third);
    ASSERT_TRUE(Dispatch(ID_MOVE_DOWN));
    EXPECT_EQ(Item(1), third);
    ASSERT_TRUE(Dispatch(ID_MOVE_TO_BOTTOM));
    EXPECT_EQ(Item(2), third);
    ASSERT_TRUE(Dispatch(ID_MOVE_UP));
    EXPECT_EQ((std::vector<CDownloadItem*>{Item(0), Item(1), Item(2)}),
              (std::vector<CDownloadItem*>{first, third, second}));
    ASSERT_TRUE(Dispatch(ID_SELECT_ALL));
    EXPECT_EQ(frame->View()->GetSelectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(DownloadCommandsTest, ScheduleMarksChangeOnlyRowsThatAreNotCompleted)
{
    AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), NeedToPrepare);
    AddDownload(QStringLiteral("http://127.0.0.1:9/b.zip"), Paused)->SetScheduled(true);
    AddDownload(QStringLiteral("http://127.0.0.1:9/c.zip"), Completed);
    const auto marks = [this] {
        return std::vector<int32_t>{Item(0)->IsScheduled(), Item(1)->IsScheduled(), Item(2)->IsScheduled()};
    };
    Select({0, 1, 2});
    // Toggle flips both rows that are not completed and skips the Completed row.
    ASSERT_TRUE(Dispatch(ID_SCHEDULE_TOGGLE));
    EXPECT_EQ(marks(), (std::vector<int32_t>{1, 0, 0}));
    ASSERT_TRUE(Dispatch(ID_SCHEDULE_ADD));
    EXPECT_EQ(marks(), (std::vector<int32_t>{1, 1, 0}));
    // A Completed row that is still marked.
    Item(2)->SetScheduled(true); // from an older list
    // Remove clears the mark on every selected row, Completed ones included.
    ASSERT_TRUE(Dispatch(ID_SCHEDULE_REMOVE));
    EXPECT_EQ(marks(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Item(0)->m_pDownloader->IsRunning(), 0) << "nothing starts";
}

// The schedule commands follow their one rule in the row menu as on the tool
// bar: enabled while some selected row is not completed, whatever its state,
// its scheduled mark or its run (Remove too: it clears the mark of every
// selected row), disabled for completed rows alone.
TEST_F(DownloadCommandsTest, TheRowMenuEnablesTheScheduleCommandsForEverySelectionWithARowNotCompleted)
{
    // Found by its object name.
    auto* menu = frame->View()->findChild<QMenu*>(QStringLiteral("menu332"));
    ASSERT_TRUE(menu);
    const auto menuEnables = [&](int command) {
        // A keyboard context-menu event opens the row menu, and the menu updates its actions
        // before it shows.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(frame->View(), &key);
        EXPECT_TRUE(menu->isVisible());
        const bool enabled = CCommandTable::FindAction(menu, command)->isEnabled();
        menu->hide();
        return enabled;
    };
    const auto expectRule = [&](bool enabled) {
        EXPECT_EQ(menuEnables(ID_SCHEDULE_ADD), enabled);
        EXPECT_EQ(menuEnables(ID_SCHEDULE_REMOVE), enabled);
        EXPECT_EQ(Query(ID_SCHEDULE_TOGGLE).enabled, enabled);
    };
    // Steps through every state from NeedToPrepare to Completed, each state once unscheduled and
    // once scheduled.
    for (int32_t state = NeedToPrepare; state <= Completed; ++state) {
        for (const bool scheduled : {false, true}) {
            SCOPED_TRACE(testing::Message() << "state " << state << (scheduled ? ", scheduled" : ""));
            AddDownload(QStringLiteral("http://127.0.0.1:9/%1-%2.zip").arg(state).arg(scheduled), state)
                ->SetScheduled(scheduled);
            // Only the row just added is selected.
            Select({Rows() - 1});
            expectRule(state != Completed);
        }
    }
    // Row 0, which is NeedToPrepare, together with the last row, which is Completed: one row that
    // is not completed is enough.
    Select({0, Rows() - 1});
    expectRule(true);

    CDownloadItem* running = AddDownload(StalledUrl(), NeedToPrepare);
    StartStalled(running);
    Select({Rows() - 1});
    SCOPED_TRACE("running, not scheduled");
    expectRule(true);
}

TEST_F(DownloadCommandsTest, OpenInBrowserOpensOnlyWebUrlsAndOpenFileOnlyTheDownloadsOwnFile)
{
    AddDownload(QStringLiteral("http://h/x.zip"), NeedToPrepare);
    // A file: URL, which the browser command must not hand to the desktop.
    AddDownload(QStringLiteral("file:///etc/passwd"), NeedToPrepare);
    CDownloadItem* done = AddDownload(QStringLiteral("https://h/c.zip"), Completed, QStringLiteral("c.zip"));
    Select({0});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_IN_BROWSER));
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl(QStringLiteral("http://h/x.zip"))});
    Select({1});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_IN_BROWSER));
    EXPECT_EQ(urls.opened.size(), 1) << "a file: URL is never handed on";

    Select({2});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_FILE));
    ASSERT_EQ(urls.opened.size(), 2);
    // Open file opens the local file of a Completed row as a file URL.
    EXPECT_EQ(urls.opened.last(), QUrl::fromLocalFile(FilePath(QStringLiteral("c.zip"))));
    // A local file outside the download folder is not opened.
    done->m_pDownloader->SetLocalFileName(QStringLiteral("/usr/bin/env")); // a crafted list
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_FILE));
    EXPECT_EQ(urls.opened.size(), 2);
}

TEST_F(DownloadCommandsTest, OpenLocationShowsTheFileInTheFileManagerElseOpensTheFolder)
{
    // A private bus, so the fake file manager answers instead of any real one.
    PrivateBus bus;
    const QString address = bus.Address();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    FakeFileManager fileManager;
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    const QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("vandrel-client"));
    // Show-in-folder goes over the client connection, and onFailure is called when no file manager
    // answers.
    Ui().showItemInFolder = [client](const QString& path, std::function<void()> onFailure) {
        ShowItemInFileManager(client, path, std::move(onFailure));
    };

    CDownloadItem* done = AddDownload(QStringLiteral("http://h/c.zip"), Completed, QStringLiteral("c.zip"));
    Select({0});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_LOCATION));
    // The call is asynchronous, so wait for it to arrive.
    ASSERT_TRUE(WaitFor([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown,
              QList<QStringList>{{QUrl::fromLocalFile(FilePath(QStringLiteral("c.zip"))).toString()}});
    // When the file manager answers, no folder is opened.
    EXPECT_TRUE(urls.opened.isEmpty());

    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1")); // no file manager answers
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_LOCATION));
    // With no service, the failure callback opens the folder instead, again asynchronously.
    ASSERT_TRUE(WaitFor([&] { return !urls.opened.isEmpty(); }));
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});

    QFile::remove(done->m_pDownloader->GetLocalFileName());
    // A missing file skips the file manager and opens the folder straight away.
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_OPEN_LOCATION));
    EXPECT_EQ(urls.opened.size(), 2) << "a deleted file: the folder at once";
    EXPECT_EQ(urls.opened.last(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(fileManager.shown.size(), 1);

    // Undoes the hook and the connections so later tests use the plain desktop.
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    Ui().showItemInFolder = nullptr;
    QDBusConnection::disconnectFromBus(QStringLiteral("vandrel-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

TEST_F(DownloadCommandsTest, PropertiesOpensOneDialogPerRowAndADoubleClickAsksForIt)
{
    CDownloadItem* item = AddDownload(QStringLiteral("http://127.0.0.1:9/a.zip"), NeedToPrepare);
    // Disabled with no row selected.
    EXPECT_FALSE(Query(ID_DOWNLOAD_PROPERTIES).enabled);
    Select({0});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_PROPERTIES));
    QPointer<CFixedDownloadDialog> dialog = qobject_cast<CFixedDownloadDialog*>(item->Dialog());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
    // A double click asks for the same dialog, which is shown again instead of a second one being
    // made.
    emit frame->View()->doubleClicked(frame->View()->model()->index(0, 0));
    EXPECT_EQ(item->Dialog(), dialog.data()) << "the same dialog, brought forward";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(frame->findChildren<CFixedDownloadDialog*>().size(), 1);
    dialog->close();
    // Closing the dialog clears the row's link to it.
    EXPECT_EQ(item->Dialog(), nullptr);
}

TEST_F(DownloadCommandsTest, GroupPropertiesCloseTheRowsDialogsAndApplyOnlyTheChangedFields)
{
    const QString moved = FilePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(moved));
    // A history capacity, so the chosen location is recorded.
    AppCore().m_downloadLocationsHistory.SetCapacity(5);
    for (int32_t state : {NeedToPrepare, Paused, NeedToPrepare}) {
        // Rows() counts before the add here (URLs 0, 1, 2) but after it on the next line (user1,
        // user2, user3).
        CHttpDownloader& download = *AddDownload(QStringLiteral("http://127.0.0.1:9/%1.zip").arg(Rows()), state)
                                         ->m_pDownloader;
        download.SetAuthorization(true, QStringLiteral("user%1").arg(Rows()), QStringLiteral("secret"));
        download.SetAccessType(Direct);
        download.SetReferer(QStringLiteral("http://127.0.0.1:9/from"));
        download.SetDescription(QStringLiteral("old"));
    }
    // Marks row 2 as running, which excludes it from the location change.
    DownloadBuilder(*Item(2)->m_pDownloader).SetRunning(true); // a run has just taken it up
    Select({1});
    ASSERT_TRUE(Dispatch(ID_DOWNLOAD_PROPERTIES));
    QPointer<QObject> single = Item(1)->Dialog();
    ASSERT_TRUE(single);

    const auto runGroup = [&](const std::function<void(CGroupDownloadGeneralPage&)>& edit) {
        bool closedFirst = false;
        // A zero-time timer fires while Dispatch is still running, inside the group dialog's event
        // loop, so it can fill in and confirm the dialog.
        QTimer::singleShot(0, frame, [&] {
            auto* group = frame->findChild<CGroupDownloadDialog*>();
            ASSERT_TRUE(group);
            // The row's own dialog must already be gone or hidden when the group dialog opens.
            closedFirst = !single || !single->property("visible").toBool();
            // An existing folder, not marked as changed.
            group->m_pGroupGeneralPage->LocationBox()->setEditText(folder);
            edit(*group->m_pGroupGeneralPage);
            group->OkButton()->click();
            if (group->isVisible())
                group->reject(); // refused: the test fails below instead of hanging
        });
        Select({0, 1, 2});
        // Three rows selected, so Properties opens the group dialog.
        EXPECT_TRUE(Dispatch(ID_DOWNLOAD_PROPERTIES));
        EXPECT_TRUE(closedFirst);
        EXPECT_TRUE(prompts.boxes.isEmpty());
    };
    runGroup([](CGroupDownloadGeneralPage& page) {
        page.DescriptionEdit()->setText(QStringLiteral("group"));
    });
    EXPECT_EQ(Item(1)->Dialog(), nullptr);
    std::vector<std::unique_ptr<CDownloadItem>> saved = Autosaved();
    ASSERT_EQ(saved.size(), 3u);
    for (size_t i = 0; i < saved.size(); ++i) {
        const CHttpDownloader& record = *saved[i]->m_pDownloader;
        EXPECT_EQ(record.GetDescription(), QStringLiteral("group"));
        EXPECT_EQ(record.GetDownloadLocation(), folder);
        // Authorization, access type and referer were left alone in the dialog, so each row keeps
        // its own values.
        EXPECT_EQ(record.GetRequestOptions().useAuthorization, 1);
        EXPECT_EQ(record.GetRequestOptions().userName, QStringLiteral("user%1").arg(i + 1)); // counted once added
        EXPECT_EQ(record.GetRequestOptions().password, QStringLiteral("secret"));
        EXPECT_EQ(record.GetAccessType(), Direct);
        EXPECT_EQ(record.GetRequestOptions().referer, QStringLiteral("http://127.0.0.1:9/from"));
    }

    runGroup([&moved](CGroupDownloadGeneralPage& page) {
        QComboBox* box = page.LocationBox();
        box->setEditText(moved);
        // The textEdited signal marks the location as changed, which setEditText alone does not.
        emit box->lineEdit()->textEdited(moved);
    });
    // Only the NeedToPrepare row that is not running moves; the paused and running rows keep their
    // folder.
    EXPECT_EQ(Item(0)->m_pDownloader->GetDownloadLocation(), moved);
    EXPECT_EQ(Item(1)->m_pDownloader->GetDownloadLocation(), folder) << "already prepared";
    EXPECT_EQ(Item(2)->m_pDownloader->GetDownloadLocation(), folder) << "running";
    EXPECT_EQ(Item(0)->m_pDownloader->GetDescription(), QStringLiteral("group"));
    QString newest;
    // The new folder is now the newest history entry.
    ASSERT_TRUE(AppCore().m_downloadLocationsHistory.GetText(0, &newest));
    EXPECT_EQ(newest, moved);
    EXPECT_EQ(Autosaved()[0]->m_pDownloader->GetDownloadLocation(), moved);
    // Cleared so the fixture's wait for runs to end does not wait on this row.
    DownloadBuilder(*Item(2)->m_pDownloader).SetRunning(false);
}

TEST_F(DownloadCommandsTest, AllDoneItemsCheckOneActionAndASecondChoiceTurnsItOff)
{
    const CAppSettings& settings = AppCore().m_settings;
    // Each all-done command sets its action and checks only its own item.
    ASSERT_TRUE(Dispatch(ID_ALLDONE_SHUTDOWN));
    EXPECT_EQ(SettingLoad(settings.AllDoneAction), FinishShutDown);
    for (int id = ID_ALLDONE_SHUTDOWN; id <= ID_ALLDONE_EXIT; ++id)
        EXPECT_EQ(Query(id).check, id == ID_ALLDONE_SHUTDOWN ? 1 : 0) << id;
    // Choosing the checked action again turns it off.
    ASSERT_TRUE(Dispatch(ID_ALLDONE_SHUTDOWN));
    EXPECT_EQ(SettingLoad(settings.AllDoneAction), FinishNothing);
    ASSERT_TRUE(Dispatch(ID_ALLDONE_SLEEP));
    EXPECT_EQ(SettingLoad(settings.AllDoneAction), FinishSleep);
    ASSERT_TRUE(Dispatch(ID_ALLDONE_HIBERNATE));
    EXPECT_EQ(SettingLoad(settings.AllDoneAction), FinishHibernate);
    ASSERT_TRUE(Dispatch(ID_ALLDONE_EXIT));
    EXPECT_EQ(SettingLoad(settings.AllDoneAction), FinishExit);
}

TEST_F(DownloadCommandsTest, SpeedChoicesSetTheSettingAndTheDropDownsImageWhereverItStands)
{
    ASSERT_TRUE(Dispatch(ID_SPEED_MEDIUM));
    // Exactly one speed choice is checked.
    EXPECT_EQ(SettingLoad(AppCore().m_settings.DownloadSpeed), SpeedMedium);
    for (int id = ID_SPEED_UNLIMITED; id <= ID_SPEED_LOW; ++id)
        EXPECT_EQ(Query(id).check, id == ID_SPEED_MEDIUM ? 1 : 0) << id;
    const CToolBarCtrlEx& toolBar = *frame->ToolBar();
    const QList<_TBEXBUTTON> before = toolBar.Buttons();
    const int speedButton = toolBar.CommandToIndex(ID_SPEED_DROPDOWN);
    // The drop-down's image is kSpeedImageBase plus the chosen speed.
    EXPECT_EQ(toolBar.Buttons()[speedButton].iBitmap, kSpeedImageBase + SpeedMedium);
    ASSERT_TRUE(Dispatch(ID_SPEED_LOW));
    // After switching to Low, only the drop-down button's image changes; every other button keeps
    // its image.
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(toolBar.Buttons()[i].iBitmap, i == speedButton ? 10 : before[i].iBitmap) << i;
}

TEST_F(DownloadCommandsTest, TheSpeedMeterCommandsShowHideThemeAndStyleTheMeter)
{
    const CAppSettings& settings = AppCore().m_settings;
    // The stored setting and the bar start out visible, so the first toggle hides both.
    SettingStore(AppCore().m_settings.ShowSpeedMeter, 1);
    auto* meterBar = frame->findChild<QToolBar*>(QStringLiteral("SpeedMeterBar"));
    meterBar->setVisible(true);
    EXPECT_EQ(Query(ID_VIEW_SPEED_METER).check, 1);
    ASSERT_TRUE(Dispatch(ID_VIEW_SPEED_METER));
    EXPECT_TRUE(meterBar->isHidden());
    EXPECT_EQ(SettingLoad(settings.ShowSpeedMeter), 0);
    EXPECT_EQ(Query(ID_VIEW_SPEED_METER).check, 0);
    ASSERT_TRUE(Dispatch(ID_VIEW_SPEED_METER));
    EXPECT_FALSE(meterBar->isHidden());

    ASSERT_TRUE(Dispatch(ID_SPEED_METER_DARK));
    EXPECT_EQ(SettingLoad(settings.SpeedMeterTheme), MeterThemeDark);
    EXPECT_EQ(Query(ID_SPEED_METER_DARK).check, 1);
    EXPECT_EQ(Query(ID_SPEED_METER_LIGHT).check, 0);
    ASSERT_TRUE(Dispatch(ID_SPEED_METER_BAR));
    EXPECT_EQ(SettingLoad(settings.SpeedMeterStyle), MeterStyleBar);
    // The bar style needs no needle animation, so its timer stops; the analog style starts it
    // again.
    EXPECT_FALSE(frame->SpeedMeter()->IsNeedleTimerActive());
    // One pixel in the rendered bar style is checked to confirm the meter was redrawn.
    EXPECT_EQ(frame->SpeedMeter()->grab().toImage().pixelColor(4, 45), QColor(90, 90, 90));
    ASSERT_TRUE(Dispatch(ID_SPEED_METER_ANALOG));
    EXPECT_TRUE(frame->SpeedMeter()->IsNeedleTimerActive());
    EXPECT_EQ(Query(ID_SPEED_METER_ANALOG).check, 1);
    EXPECT_EQ(Query(ID_SPEED_METER_AREA).check, 0);
}

} // namespace

#include "DownloadCommandsTest.moc"
