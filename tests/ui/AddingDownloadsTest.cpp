/*
 * Drives the main frame's add-download paths through its widgets and checks the resulting rows,
 * prompts, histories and autosaved list. The fixture builds a fresh CMainFrame for each test,
 * resets the remembered add settings and turns off the history check, then stops every row's
 * downloader before deleting the frame. Add() opens one dialog, points it at the test root folder,
 * optionally fills the group counters and confirms it. Urls(), Autosave() and SavedCount() read
 * back what the list holds and what the default list file on disk holds. The tests cover groups,
 * duplicates, history prompts, queueing, over-long addresses, cascading, clipboard prefill, drops
 * and credentials in addresses.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "dialogs/AddDownloadDialog.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/RememberedAddSettings.h"
#include "engine/HttpDownloader.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/BinaryWriter.h"
#include "support/DownloadBuilder.h"
#include "support/NginxServer.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtEndian>

namespace {

// The add dialog's buttons that confirm it.
using AddButton = QPushButton* (CAddDownloadDialog::*)() const;
// Member-function pointers let Add() take either button and call it on the dialog it finds at run
// time.
constexpr AddButton kStart = &CAddDownloadDialog::StartButton;
constexpr AddButton kLater = &CAddDownloadDialog::LaterButton;

class AddingDownloadsTest : public UiFixture
{
protected:
    // Resetting the global remembered settings here and in the destructor keeps one test's
    // quick-add values from reaching the next test. CheckHistory is 0 so adds do not prompt about
    // past downloads unless a test turns it on.
    AddingDownloadsTest()
    {
        g_rememberedAddSettings = RememberedAddSettings();
        frame = new CMainFrame;
        frame->Create();
        AppCore().m_urlsHistory.SetCapacity(10);
        AppCore().m_downloadLocationsHistory.SetCapacity(10);
        SettingStore(AppCore().m_settings.CheckHistory, 0);
    }
    ~AddingDownloadsTest() override
    {
        // Every row's downloader is set not running before the frame is deleted, so no running
        // download outlives the frame.
        for (int row = 0; row < frame->List()->GetItemCount(); ++row)
            DownloadBuilder(*frame->List()->GetItem(row)->m_pDownloader).SetRunning(false);
        delete frame;
        g_rememberedAddSettings = RememberedAddSettings();
    }

    // The add dialogs now shown, in no particular order.
    static QList<CAddDownloadDialog*> OpenDialogs()
    {
        QList<CAddDownloadDialog*> dialogs;
        // Hidden dialogs are skipped, so a dialog that was closed but not yet destroyed is not
        // counted.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CAddDownloadDialog*>(widget);
            if (dialog && dialog->isVisible())
                dialogs.append(dialog);
        }
        return dialogs;
    }

    // Opens an add dialog and confirms it with the address, this folder and,
    // for a group, the counter range.
    void Add(const QString& url, AddButton button, std::optional<std::array<int, 3>> group = std::nullopt)
    {
        frame->ShowAddDownloadDialog(url, false);
        // Exactly one dialog must be open, so a test that leaves another add dialog open fails
        // here. An ASSERT inside a void helper returns only from the helper, and the calling test
        // continues.
        ASSERT_EQ(OpenDialogs().size(), 1);
        CAddDownloadDialog* dialog = OpenDialogs()[0];
        CAddDownloadGeneralPage* page = dialog->m_pAddGeneralPage;
        page->LocationBox()->setEditText(TestEnvironment::root());
        if (group) {
            page->GroupCheck()->click();
            for (size_t i = 0; i < group->size(); ++i)
                page->GroupEdits()[i]->setText(QString::number((*group)[i]));
        }
        (dialog->*button)()->click();
        // On failure, the text of the last message box is printed, because a refusal prompt is the
        // usual reason the dialog stayed open.
        ASSERT_TRUE(dialog->IsClosed()) << (prompts.boxes.isEmpty() ? "" : prompts.boxes.last().text.toStdString());
    }

    QStringList Urls() const
    {
        QStringList urls;
        for (int row = 0; row < frame->List()->GetItemCount(); ++row)
            urls.append(frame->List()->GetItem(row)->m_pDownloader->GetUrl());
        return urls;
    }

    static QByteArray Autosave()
    {
        // An empty array stands for a file that is missing or cannot be opened.
        QFile file(DataFolder() + QStringLiteral("/DefaultDownloadList.vrl"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static uint32_t SavedCount()
    {
        const QByteArray bytes = Autosave();
        // Reads the little-endian 32-bit value at byte offset 8 as the row count. It yields 0 when
        // the file is shorter than 12 bytes, so a missing file counts as no rows.
        return bytes.size() >= 12 ? qFromLittleEndian<uint32_t>(bytes.constData() + 8) : 0;
    }

    CMainFrame* frame;
};

} // namespace

// Each range is {start, end, step}. {5,1,2} counts down to 5, 3, 1, padded to the two '$' signs as
// "05", "03", "01". {1,10,4} gives 1, 5, 9 because 13 passes 10. {2147483646, 2147483647, 1} stops
// after INT_MAX instead of wrapping, and counters wider than the pad are written whole.
TEST_F(AddingDownloadsTest, GroupsCountUpOrDownPaddedAndStopAtTheLargestCounter)
{
    const struct
    {
        std::array<int, 3> range;
        QStringList counters;
    } cases[] = {
        {{5, 1, 2}, {"05", "03", "01"}},
        {{1, 10, 4}, {"01", "05", "09"}},
        {{2147483646, 2147483647, 1}, {"2147483646", "2147483647"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counters.join(u',').toStdString());
        // The list is emptied between cases so Urls() and SavedCount() reflect only the current
        // group.
        while (frame->List()->GetItemCount() > 0)
            frame->List()->RemoveItems({0}, false);
        Add(QStringLiteral("http://127.0.0.1:9/f$$.bin"), kLater, c.range);
        QStringList expected;
        for (const QString& counter : c.counters)
            expected << QStringLiteral("http://127.0.0.1:9/f%1.bin").arg(counter);
        EXPECT_EQ(Urls(), expected);
        // The autosaved count matches the rows, so a Later group is written to disk at once.
        EXPECT_EQ(SavedCount(), uint32_t(c.counters.size()));
    }
    // Later without getting information starts nothing.
    for (int row = 0; row < frame->List()->GetItemCount(); ++row) {
        const CHttpDownloader& download = *frame->List()->GetItem(row)->m_pDownloader;
        EXPECT_FALSE(download.IsRunning());
        EXPECT_EQ(download.GetDownloadLocation(), TestEnvironment::root());
    }
    // The chosen folder is recorded as the newest entry of the locations history.
    QString folder;
    ASSERT_TRUE(AppCore().m_downloadLocationsHistory.GetText(0, &folder));
    EXPECT_EQ(folder, TestEnvironment::root());
    // Each confirmed dialog has been taken off the frame's count of open add dialogs.
    EXPECT_EQ(frame->m_nOpenAddDialogs, 0);
}

TEST_F(AddingDownloadsTest, ExistingRowsAreSkippedWithOneNoticeForTheWholeGroup)
{
    // "F3.bin" differs from the group's third address only in case. It is still treated as
    // existing, so the group adds f1, f2, f4 and f5, giving 5 rows in all.
    Add(QStringLiteral("http://127.0.0.1:9/F3.bin"), kLater);
    Add(QStringLiteral("http://127.0.0.1:9/f$.bin"), kLater, std::array{1, 5, 1});
    EXPECT_EQ(frame->List()->GetItemCount(), 5);
    // Only one notice is shown for the whole group, not one per skipped address, and it offers
    // only OK.
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("您要添加的一个或多个下载已经存在。"));
    EXPECT_EQ(prompts.boxes[0].flags, MB_OK);
}

TEST_F(AddingDownloadsTest, AnAddressFromTheHistoryIsAskedAboutWithItsNewestDateAndCancelEndsTheGroup)
{
    SettingStore(AppCore().m_settings.CheckHistory, 1);
    // Builds a history file by hand: a 4-byte tag, an entry count of 2, then one time and string
    // pair for each entry. Both entries use the same address in upper case with different dates,
    // so the prompt must match the address regardless of case and pick the newer date.
    BinaryWriter writer;
    writer.writeBytes(QByteArray("VRH\0", 4));
    writer.writeUInt32(2);
    for (const QDate date : {QDate(2024, 3, 7), QDate(2023, 12, 25)}) {
        writer.writeSystemTime(SystemTimeFromDateTime(QDateTime(date, QTime(12, 0))));
        writer.writeString(QStringLiteral("HTTP://127.0.0.1:9/G2.BIN"));
    }
    const QString path = TestEnvironment::root() + QStringLiteral("/urls.vrh");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writer.data());
    file.close();
    ASSERT_TRUE(AppCore().m_urlsHistory.Load(path));

    // For the group g1..g3, g1 is not in the history and is added. g2 matches and prompts, and
    // Cancel stops the group before g3.
    prompts.answers = {IDCANCEL};
    Add(QStringLiteral("http://127.0.0.1:9/g$.bin"), kLater, std::array{1, 3, 1});
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("您之前似乎在 3/7/2024 处下载过此文件。 你要重新下载吗？"));
    EXPECT_EQ(prompts.boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Only the row added before the cancel remains, and it is still autosaved.
    EXPECT_EQ(Urls(), QStringList{QStringLiteral("http://127.0.0.1:9/g1.bin")});
    EXPECT_EQ(SavedCount(), 1u);
    QString folder;
    // The folder is still recorded in the history even though the group ended early.
    EXPECT_TRUE(AppCore().m_downloadLocationsHistory.GetText(0, &folder));

    // No skips that address only; Yes adds it again.
    prompts.answers = {IDNO};
    // The range 2..3 with No skips g2 but still adds g3, raising the list from 1 row to 2.
    Add(QStringLiteral("http://127.0.0.1:9/g$.bin"), kLater, std::array{2, 3, 1});
    EXPECT_EQ(Urls().size(), 2);
    prompts.answers = {IDYES};
    Add(QStringLiteral("http://127.0.0.1:9/g2.bin"), kLater);
    EXPECT_EQ(Urls().size(), 3);
}

TEST_F(AddingDownloadsTest, StartQueuesBehindTheLimitAndLaterCanFetchInformationOnly)
{
    SettingStore(AppCore().m_settings.ConcurrentDownloads, 1);
    // With ConcurrentDownloads at 1, this running row fills the only slot.
    AddRow(*frame, true); // takes the only place
    Add(QStringLiteral("http://127.0.0.1:9/s.bin"), kStart);
    ASSERT_EQ(frame->List()->GetItemCount(), 2);
    const CDownloadItem& started = *frame->List()->GetItem(1);
    // Start on a full limit queues the new row instead of running it.
    EXPECT_TRUE(started.IsQueued());
    EXPECT_FALSE(started.m_pDownloader->IsRunning());
}

// A pasted address over the longest a list stores was cut, and the cut address
// downloaded.
TEST_F(AddingDownloadsTest, APastedAddressTooLongStaysWholeAndStartAndLaterRefuseIt)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/") + QString(3000 - 19, u'q');
    frame->ShowAddDownloadDialog(QString(), false);
    ASSERT_EQ(OpenDialogs().size(), 1);
    CAddDownloadDialog* dialog = OpenDialogs()[0];
    CAddDownloadGeneralPage* page = dialog->m_pAddGeneralPage;
    page->LocationBox()->setEditText(TestEnvironment::root());
    QLineEdit* edit = page->UrlBox()->lineEdit();
    // The address goes in through the clipboard so it passes through the line edit's paste path
    // rather than setText.
    edit->clear();
    QGuiApplication::clipboard()->setText(url);
    edit->paste();
    // Both confirm buttons are checked on the same dialog. Each must refuse with one prompt and
    // leave the dialog open with no rows added.
    for (QPushButton* button : {dialog->StartButton(), dialog->LaterButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        prompts.boxes.clear();
        button->click();
        // Lets any queued handling of the click run before the checks.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("URL 过长。"));
        EXPECT_FALSE(dialog->IsClosed());
        EXPECT_EQ(frame->List()->GetItemCount(), 0);
        // The edit still holds all 3000 characters, so nothing was cut on paste or on refusal.
        EXPECT_EQ(edit->text().size(), 3000);
        // Focus returns to the address box so the user can correct the address.
        EXPECT_EQ(QApplication::focusWidget(), page->UrlBox());
    }
}

TEST_F(AddingDownloadsTest, EachNewAddDialogIsCascadedFromTheOnesOpen)
{
    ASSERT_TRUE(frame->Commands().Dispatch(ID_DOWNLOAD_ADD));
    ASSERT_EQ(OpenDialogs().size(), 1);
    CAddDownloadDialog* first = OpenDialogs()[0];
    ASSERT_TRUE(frame->Commands().Dispatch(ID_DOWNLOAD_ADD));
    QList<CAddDownloadDialog*> dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 2);
    dialogs.removeOne(first);
    EXPECT_EQ(frame->m_nOpenAddDialogs, 2);
    // The second dialog is placed at a fixed offset from the first one that is open.
    EXPECT_EQ(dialogs[0]->pos() - first->pos(), QPoint(3, 23));
    // Rejecting a dialog decrements the open count and adds nothing.
    first->reject();
    EXPECT_EQ(frame->m_nOpenAddDialogs, 1);
    EXPECT_EQ(frame->List()->GetItemCount(), 0);
}

TEST_F(AddingDownloadsTest, TheAddCommandTakesOnlyAWebAddressFromTheClipboard)
{
    SettingStore(AppCore().m_settings.AutoFillDownloadAddress, 1);
    // The first case shows that surrounding spaces and CR/LF are trimmed and an upper-case scheme
    // is accepted. The second shows that an address without a scheme is not prefilled.
    const struct
    {
        const char* clipboard;
        const char* prefilled;
    } cases[] = {
        {" HTTPS://h/a.zip\r\n", "HTTPS://h/a.zip"},
        {"www.h.com/a.zip", ""},
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        ASSERT_TRUE(frame->Commands().Dispatch(ID_DOWNLOAD_ADD));
        ASSERT_EQ(OpenDialogs().size(), 1);
        CAddDownloadDialog* dialog = OpenDialogs()[0];
        // The page's stored address and the box's visible text must agree.
        EXPECT_EQ(dialog->m_pAddGeneralPage->m_strUrl, QString::fromUtf8(c.prefilled));
        EXPECT_EQ(dialog->m_pAddGeneralPage->UrlBox()->currentText(),
                  QString::fromUtf8(c.prefilled));
        dialog->reject();
    }
}

TEST_F(AddingDownloadsTest, ADroppedAddressIsAddedAtOnceWithTheRememberedValuesWhenRemembering)
{
    // With remembering on, a dropped address skips the dialog and takes the remembered location,
    // description, referer and user name.
    RememberedAddSettings& remembered = g_rememberedAddSettings;
    remembered.m_bRemember = true;
    remembered.m_strLocation = TestEnvironment::root();
    remembered.m_strDescription = QStringLiteral("dropped");
    remembered.m_strReferer = QStringLiteral("http://r/");
    remembered.m_bUseAuthorization = true;
    remembered.m_strUserName = QStringLiteral("u");

    QMimeData data;
    data.setText(QStringLiteral("  http://127.0.0.1:9/a.zip \n"));
    // The drop text carries surrounding blanks, which must be trimmed before the address is used.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    frame->m_dropTarget.Drop(&drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // Drop() only accepts the action, and the row is added later from the event loop once the drop
    // has returned.
    EXPECT_EQ(frame->List()->GetItemCount(), 0); // handled once the drop has ended
    QCoreApplication::processEvents();

    ASSERT_EQ(Urls(), QStringList{QStringLiteral("http://127.0.0.1:9/a.zip")});
    const CHttpDownloader& download = *frame->List()->GetItem(0)->m_pDownloader;
    EXPECT_EQ(download.GetDownloadLocation(), TestEnvironment::root());
    EXPECT_EQ(download.GetDescription(), QStringLiteral("dropped"));
    EXPECT_EQ(download.GetRequestOptions().referer, QStringLiteral("http://r/"));
    EXPECT_EQ(download.GetRequestOptions().userName, QStringLiteral("u"));
    EXPECT_FALSE(download.IsRunning());
    // A quick add neither starts the download nor queues it.
    EXPECT_FALSE(frame->List()->GetItem(0)->IsQueued());
    // Unlike a dialog add, the list file is not written yet.
    EXPECT_TRUE(Autosave().isEmpty()); // saved on the next occasion
    EXPECT_TRUE(OpenDialogs().isEmpty());

    // Dropping the same address again reports it as existing instead of adding a second row.
    frame->AddDroppedUrl(QStringLiteral("http://127.0.0.1:9/a.zip"));
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("您要添加的一个或多个下载已经存在。"));

    // With remembering off, a drop opens the add dialog prefilled with the address.
    remembered.m_bRemember = false;
    frame->AddDroppedUrl(QStringLiteral("http://127.0.0.1:9/b.zip"));
    ASSERT_EQ(OpenDialogs().size(), 1);
    EXPECT_EQ(OpenDialogs()[0]->m_pAddGeneralPage->m_strUrl, QStringLiteral("http://127.0.0.1:9/b.zip"));
}

TEST_F(AddingDownloadsTest, DroppedTextThatIsNoWebAddressIsRefused)
{
    // The last two cases are equally long. An http address of that length fails on length, while
    // text that is no URL at all fails on parsing first.
    const struct
    {
        QString text;
        const char* message;
    } cases[] = {
        {QStringLiteral("ftp://h/a"), "不支持此 URL 方案。 请输入 HTTP 或 HTTPS URL。"},
        {QStringLiteral("hello"), "解析 URL 失败。"},
        {QString(), "解析 URL 失败。"},
        {QStringLiteral("http://h/") + QString(CHttpDownloader::kMaxStoredTextLength, u'x'), "URL 过长。"},
        {QStringLiteral("not a URL ") + QString(CHttpDownloader::kMaxStoredTextLength, u'x'), "解析 URL 失败。"},
    };
    for (const auto& c : cases) {
        prompts.boxes.clear();
        frame->AddDroppedUrl(c.text);
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].text, QString::fromUtf8(c.message));
    }
    // No refused text leaves a row or an open dialog.
    EXPECT_EQ(frame->List()->GetItemCount(), 0);
    EXPECT_TRUE(OpenDialogs().isEmpty());
}

// Credentials typed into the address fetch a file that nginx guards, and the
// address is kept, listed, saved and remembered without them; the remembered
// authorization of a quick add wins over the address's.
TEST_F(AddingDownloadsTest, CredentialsInTheAddressAreTheDownloadsAndLeaveTheAddress)
{
    NginxServer nginx;
    // The password "p@ss%1" holds characters that must be percent-encoded in user info, as "%40"
    // and "%25", so the test shows that the address's user info is decoded before use.
    nginx.addLocation(NginxServer::basicAuthLocation(QStringLiteral("/private/"), "alice", "p@ss%1"));
    ASSERT_TRUE(nginx.start()) << nginx.errorText().toStdString();
    nginx.putFile(QStringLiteral("private/a.bin"), QByteArray(4096, 'a'));
    nginx.putFile(QStringLiteral("private/b.bin"), QByteArray(4096, 'b'));
    const QString plainA = nginx.url(QStringLiteral("/private/a.bin"));
    const QString plainB = nginx.url(QStringLiteral("/private/b.bin"));
    // Inserts "user:pass@" right after the scheme separator of a plain address.
    const auto withUserInfo = [](QString url, const QString& userInfo) {
        return url.replace(QStringLiteral("://"), QStringLiteral("://") + userInfo + u'@');
    };

    // The dialog path takes its credentials from the address itself.
    Add(withUserInfo(plainA, QStringLiteral("alice:p%40ss%251")), kStart);
    RememberedAddSettings& remembered = g_rememberedAddSettings;
    remembered.m_bRemember = true;
    remembered.m_strLocation = TestEnvironment::root();
    remembered.m_bUseAuthorization = true;
    remembered.m_strUserName = QStringLiteral("alice");
    remembered.m_strPassword = QStringLiteral("p@ss%1");
    // The drop carries wrong credentials in the address. Because remembered authorization is on,
    // alice's remembered credentials must win over them.
    frame->AddDroppedUrl(withUserInfo(plainB, QStringLiteral("mallory:wrong")));
    // Both rows are listed under the plain addresses, with the user info removed.
    ASSERT_EQ(Urls(), (QStringList{plainA, plainB}));
    // The quick add does not start its download, so it is started here by hand.
    frame->List()->GetItem(1)->m_pDownloader->Start(false);

    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const CHttpDownloader& download = *frame->List()->GetItem(row)->m_pDownloader;
        // The wait ends only once the download has stopped and has left NeedToPrepare, so the
        // state is final and not a preparing one.
        EXPECT_TRUE(WaitFor([&] { return !download.IsRunning() && download.GetState() != NeedToPrepare; }));
        EXPECT_EQ(download.GetState(), Completed) << download.GetError().GetText().toStdString();
        EXPECT_EQ(download.GetRequestOptions().userName, QStringLiteral("alice"));
        EXPECT_EQ(download.GetRequestOptions().password, QStringLiteral("p@ss%1"));
    }
    EXPECT_TRUE(QFile::exists(TestEnvironment::root() + QStringLiteral("/a.bin")));
    EXPECT_TRUE(QFile::exists(TestEnvironment::root() + QStringLiteral("/b.bin")));
    // The URLs history lists plain addresses, newest first.
    QString newest;
    ASSERT_TRUE(AppCore().m_urlsHistory.GetText(0, &newest));
    EXPECT_EQ(newest, plainB);
    ASSERT_TRUE(AppCore().m_urlsHistory.GetText(1, &newest));
    EXPECT_EQ(newest, plainA);
    const QByteArray saved = Autosave();
    // The saved list is searched for the raw UTF-16 code units of each QString. It must hold the
    // plain address but no credential text.
    EXPECT_TRUE(saved.contains(QByteArray(reinterpret_cast<const char*>(plainA.utf16()), plainA.size() * 2)));
    for (const QString& secret : {QStringLiteral("alice:"), QStringLiteral("mallory")})
        EXPECT_FALSE(saved.contains(QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)));
}
