/*
 * Tests the add-download dialog's general, authorisation and more pages through the fixture's
 * recorded prompts: message boxes and folder requests. Open builds a fresh dialog for every case,
 * sets the address before Create, shows and activates it, then types the folder. Start clicks
 * Start and returns the first box's message and icon bits, the tab current while that box was up
 * and the widget focused afterwards. Each case table lists typed input with either the refusal
 * text or the value stored on acceptance. FaultServer answers the size probes with scripted
 * replies.
 */
#include "UiFixture.h"

#include "app/DownloadsFolder.h"
#include "app/VandrelCore.h"
#include "dialogs/AddDownloadDialog.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadInput.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/RememberedAddSettings.h"
#include "dialogs/TabSheet.h"
#include "dialogs/UpDownCtrl.h"
#include "support/FaultServer.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>

#include <functional>
#include <vector>

namespace {

class AddDownloadPageTest : public UiFixture
{
protected:
    // Settings remembered by an earlier test's dialog would otherwise seed this one.
    AddDownloadPageTest() { g_rememberedAddSettings = RememberedAddSettings(); }

    // A fresh, shown add dialog with the address and folder typed.
    void Open(const QString& url = QString(), const QString& folder = TestEnvironment::root())
    {
        // Assigning the new dialog destroys the one from the previous case.
        dialog = std::make_unique<CAddDownloadDialog>(nullptr);
        // Set before Create, so the page fills its address box from it.
        dialog->m_pAddGeneralPage->m_strUrl = url;
        dialog->Create();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        page = dialog->m_pAddGeneralPage;
        // The folder is typed after Create and so replaces whatever the page put in the box.
        page->LocationBox()->setEditText(folder);
    }

    // The group's numbers.
    QLineEdit* From() const { return page->GroupEdits()[0]; }
    // The edits come in the order from, to, step, as indices 0, 1 and 2.
    QLineEdit* To() const { return page->GroupEdits()[1]; }
    QLineEdit* Step() const { return page->GroupEdits()[2]; }
    // The label holds HTML with a link, so only its plain text is compared.
    QString SizeText() const { return QTextDocumentFragment::fromHtml(page->GetSizeLabel()->text()).toPlainText(); }
    // The href "0" stands for the label's own link.
    void ClickSize() const { emit page->GetSizeLabel()->linkActivated(QStringLiteral("0")); }

    // Start; the refusal's text (empty when accepted), the tab shown during its
    // box and the control focused after it.
    struct Outcome
    {
        QString message;
        unsigned icon = 0;
        int tab = -1;
        QWidget* focus = nullptr;
    };
    Outcome Start()
    {
        // Boxes from earlier Starts are cleared, so boxes[0] is this Start's first box.
        prompts.boxes.clear();
        Outcome outcome;
        // Called while a box is shown, this catches the tab the refusal switched to.
        prompts.during = [&] { outcome.tab = dialog->Tabs()->currentIndex(); };
        dialog->StartButton()->click();
        // Cleared so that nothing later writes into this local outcome once it has been returned.
        prompts.during = nullptr;
        // Lets queued focus changes that follow the box land before the focus is read.
        QCoreApplication::processEvents();
        if (!prompts.boxes.isEmpty()) {
            outcome.message = prompts.boxes[0].text;
            // MB_ICONMASK keeps only the icon bits of the flags.
            outcome.icon = prompts.boxes[0].flags & MB_ICONMASK;
        }
        outcome.focus = QApplication::focusWidget();
        return outcome;
    }

    std::unique_ptr<CAddDownloadDialog> dialog;
    CAddDownloadGeneralPage* page = nullptr;
};

} // namespace

TEST(DownloadInput, SchemesAreReadAsTheDialogManagerReadsThem)
{
    const struct
    {
        const char* text;
        std::optional<QString> scheme;
    } cases[] = {
        {"http://h/", QStringLiteral("http")},
        {"HTTPS://H/", QStringLiteral("HTTPS")},
        {"example.com/a.zip", QString()},
        {"example.com:8080/x", QStringLiteral("example.com")},
        {"127.0.0.1:8080/x", QString()},
        {"h/a:b", QString()},
        {"a b:c", QString()},
        {"svn+ssh://h", QStringLiteral("svn+ssh")},
        {"abcdefghijklmnopqrstuvwxyzabcdefg://h", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetUrlScheme(QString::fromUtf8(c.text)), c.scheme) << c.text;
}

TEST_F(AddDownloadPageTest, AddressesAreNormalisedOrRefusedOnTheGeneralTab)
{
    const struct
    {
        QString typed;
        const char* message; // null: accepted
        const char* stored;
    } cases[] = {
        {QStringLiteral("  example.com/a.zip  "), nullptr, "http://example.com/a.zip"},
        {QStringLiteral("HTTPS://EXAMPLE.COM/A"), nullptr, "HTTPS://EXAMPLE.COM/A"},
        {QStringLiteral("ftp://h/f"), "不支持此 URL 方案。 请输入 HTTP 或 HTTPS URL。", nullptr},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefg://h/f"), "不支持此 URL 方案。 请输入 HTTP 或 HTTPS URL。",
         nullptr},
        {QString(), "请输入网址。", nullptr},
        {QStringLiteral("http://"), "请输入正确的网址。", nullptr},
        // The scheme put in front counts towards the length a list can store.
        {QStringLiteral("h/") + QString(kMaxUrlInputLength - 8, u'x'), "URL 过长。", nullptr},
        {QStringLiteral("h/") + QString(kMaxUrlInputLength - 9, u'x'), nullptr, nullptr},
        {QStringLiteral("http:/") + QString(kMaxUrlInputLength, u'x'), "请输入正确的网址。", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(40).toStdString());
        Open(c.typed);
        // Tab 2 is shown first, so a refusal has to bring the general tab back.
        dialog->Tabs()->setCurrentIndex(2);
        const Outcome outcome = Start();
        if (!c.message) {
            EXPECT_EQ(outcome.message, QString());
            EXPECT_TRUE(dialog->IsClosed());
            if (c.stored) {
                EXPECT_EQ(page->m_strUrl, QString::fromUtf8(c.stored));
            }
            continue;
        }
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        EXPECT_EQ(outcome.icon, MB_ICONWARNING);
        EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("Vandrel"));
        EXPECT_EQ(outcome.tab, 0);
        EXPECT_EQ(outcome.focus, page->UrlBox());
        EXPECT_FALSE(dialog->IsClosed());
    }
}

TEST_F(AddDownloadPageTest, GroupsNeedAPatternAndCheckedNumbersShownOnTheirTab)
{
    // The control a refusal focuses.
    using Control = QWidget* (*)(const CAddDownloadGeneralPage&);
    // Lambdas without captures become plain function pointers, so cases can compare their focus by
    // identity, as with kUrl below.
    const Control kUrl = [](const CAddDownloadGeneralPage& p) -> QWidget* { return p.UrlBox(); };
    const Control kFrom = [](const CAddDownloadGeneralPage& p) -> QWidget* { return p.GroupEdits()[0]; };
    const Control kTo = [](const CAddDownloadGeneralPage& p) -> QWidget* { return p.GroupEdits()[1]; };
    const Control kStep = [](const CAddDownloadGeneralPage& p) -> QWidget* { return p.GroupEdits()[2]; };
    // 40000 to 1 with step 3 is accepted. Step 0 is refused with a range starting at 1. 2147483648
    // is one above the int maximum, an empty "to" is refused, and 4294967297, which is 2^32+1, is
    // refused rather than read as 1. An address without a "$" pattern is refused on the address
    // box.
    const struct
    {
        const char* url;
        const char* from;
        const char* to;
        const char* step;
        const char* message; // null: accepted
        Control focus;
    } cases[] = {
        {"http://h/f$$$.bin", "1", "20", "1", nullptr, nullptr},
        {"http://h/f$$$.bin", "40000", "1", "3", nullptr, nullptr},
        {"http://h/f$$$.bin", "1", "20", "0", "请输入一个介于 1 和 2147483647 之间的值", kStep},
        {"http://h/f$$$.bin", "2147483648", "20", "1", "请输入一个介于 0 和 2147483647 之间的值", kFrom},
        {"http://h/f$$$.bin", "1", "", "1", "请输入一个介于 0 和 2147483647 之间的值", kTo},
        {"http://h/f$$$.bin", "1", "2", "4294967297", "请输入一个介于 1 和 2147483647 之间的值", kStep},
        {"http://h/f.bin", "1", "20", "1", "URL 中未指定模式。 要使用组下载，您必须指定编号模式。", kUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "/" + c.to + "/" + c.step);
        Open(QString::fromUtf8(c.url));
        // The click checks the group box, as a user would.
        page->GroupCheck()->click();
        From()->setText(QString::fromUtf8(c.from));
        To()->setText(QString::fromUtf8(c.to));
        Step()->setText(QString::fromUtf8(c.step));
        dialog->Tabs()->setCurrentIndex(1);
        const Outcome outcome = Start();
        if (!c.message) {
            EXPECT_TRUE(dialog->IsClosed());
            EXPECT_TRUE(page->m_bGroup);
            // Accepted numbers are stored as they were typed.
            EXPECT_EQ(page->m_nFrom, QString::fromUtf8(c.from).toInt());
            EXPECT_EQ(page->m_nTo, QString::fromUtf8(c.to).toInt());
            continue;
        }
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        // A missing pattern gets a warning icon; a bad number gets an error icon.
        EXPECT_EQ(outcome.icon, c.focus == kUrl ? MB_ICONWARNING : MB_ICONERROR);
        EXPECT_EQ(outcome.tab, 0);
        EXPECT_EQ(outcome.focus, c.focus(*page));
    }
}

TEST_F(AddDownloadPageTest, TheGroupsHintAndNumbersAreUsableOnlyWhileTheGroupIsChecked)
{
    Open(QStringLiteral("http://h/f$.bin"));
    // The hint, then each number's label, edit and up-down: from, to, step.
    std::vector<QWidget*> fields{page->GroupHint()};
    for (size_t i = 0; i < page->GroupEdits().size(); ++i)
        fields.insert(fields.end(), {page->GroupLabels()[i], page->GroupEdits()[i], page->GroupUpDowns()[i]});
    QCheckBox* group = page->GroupCheck();
    // false, true, false tests enabling and then disabling again.
    for (const bool checked : {false, true, false}) {
        SCOPED_TRACE(checked);
        // Clicked only when the state differs, so every round reaches its state through the check
        // box.
        if (group->isChecked() != checked)
            group->click();
        for (const QWidget* field : fields)
            EXPECT_EQ(field->isEnabled(), checked) << field->objectName().toStdString();
    }
}

TEST_F(AddDownloadPageTest, AGroupWhoseLongestAddressWouldNotFitIsRefused)
{
    const QString url = QStringLiteral("http://h/$") + QString(kMaxUrlInputLength - 17, u'x');
    Open(url);
    page->GroupCheck()->click();
    From()->setText(QStringLiteral("1"));
    To()->setText(QStringLiteral("100000000"));
    EXPECT_EQ(Start().message, QStringLiteral("URL 过长。"));
    To()->setText(QStringLiteral("10000000"));
    EXPECT_EQ(Start().message, QString());
}

TEST_F(AddDownloadPageTest, FoldersMustBeExistingAbsoluteDirectoriesWithoutTrailingSlashes)
{
    const QString root = TestEnvironment::root();
    // Blanks and trailing slashes are removed before storing, so " root///" is stored as root. "/"
    // and "." are refused as missing, like a relative "a", and an overlong folder has its own
    // message.
    const struct
    {
        QString typed;
        const char* message;
        QString stored;
    } cases[] = {
        {u' ' + root + QStringLiteral("///"), nullptr, root},
        {QString(), "请输入下载位置。", {}},
        {QStringLiteral("/nonexistent"), "指定的下载位置不存在。", {}},
        {QStringLiteral("a"), "指定的下载位置不存在。", {}},
        {QStringLiteral("/"), "指定的下载位置不存在。", {}},
        {QStringLiteral("."), "指定的下载位置不存在。", {}},
        {root + QStringLiteral("/") + QString(kMaxFolderInputLength, u'x'), "下载位置过长。", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(60).toStdString());
        Open(QStringLiteral("http://h/a"), c.typed);
        // The description is stored trimmed, as "x".
        page->DescriptionEdit()->setText(QStringLiteral("  x  "));
        dialog->Tabs()->setCurrentIndex(3);
        const Outcome outcome = Start();
        if (!c.message) {
            EXPECT_EQ(outcome.message, QString());
            EXPECT_EQ(page->m_strLocation, c.stored);
            EXPECT_EQ(page->m_strDescription, QStringLiteral("x"));
            continue;
        }
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        EXPECT_EQ(outcome.tab, 0);
        EXPECT_EQ(outcome.focus, page->LocationBox());
    }
}

// The user's Downloads folder is made when a page needs it; a typed folder of
// another name is still refused when missing.
TEST_F(AddDownloadPageTest, AMissingDownloadsFolderIsCreatedAndAnyOtherMissingFolderRefused)
{
    const QString home = QDir::homePath();
    const QString downloads = UserDownloadsFolder(); // as user-dirs names it
    ASSERT_TRUE(downloads.startsWith(home + u'/'));
    // Removed so that only the page can create it again.
    QDir(downloads).removeRecursively();
    // The default location is this very folder.
    ASSERT_EQ(AppCore().m_settings.DefaultDownloadLocation, downloads);

    // A sibling of another name is refused and not created.
    Open(QStringLiteral("http://h/a"), home + QStringLiteral("/Downloads2"));
    EXPECT_EQ(Start().message, QStringLiteral("指定的下载位置不存在。"));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Downloads2")));

    // The trailing slash is dropped before the folder is compared and created.
    Open(QStringLiteral("http://h/a"), downloads + u'/');
    EXPECT_EQ(Start().message, QString());
    EXPECT_EQ(page->m_strLocation, downloads);
    const QFileInfo created(downloads);
    EXPECT_TRUE(created.isDir());
    // All nine permission bits are compared: 0755, with no write for group or others.
    EXPECT_EQ(created.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                       | QFile::ExeOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                  | QFile::ReadOther | QFile::ExeOther);
}

// A 1066-pixel dialog came from one long address in the history.
TEST_F(AddDownloadPageTest, TheWidthFollowsTheScreenNotTheLongestAddressOrFolder)
{
    // The width without any history, as the reference.
    Open();
    const int plain = dialog->width();
    // Destroyed before the histories change, so the next Open reads them afresh.
    dialog.reset();
    const QString longUrl = QStringLiteral("http://h/") + QString(1500, u'a');
    AppCore().m_urlsHistory.SetCapacity(5);
    AppCore().m_urlsHistory.Add(longUrl, false);
    AppCore().m_downloadLocationsHistory.SetCapacity(5);
    AppCore().m_downloadLocationsHistory.Add(QStringLiteral("/") + QString(800, u'f'), true);
    Open(longUrl);
    EXPECT_EQ(dialog->width(), plain);
    const int available = dialog->screen()->availableGeometry().width();
    EXPECT_LE(dialog->width(), available);
    // The size hint must fit as well, or a later fit to the layout would widen the dialog again.
    EXPECT_LE(dialog->sizeHint().width(), available) << "a later fit to the layout would widen it again";
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
    EXPECT_EQ(page->UrlBox()->currentText(), longUrl) << "the address is kept whole, only not shown whole";
}

TEST_F(AddDownloadPageTest, TheFolderBoxShowsTheFolderOverItsHistoryAndTheBrowserFillsIt)
{
    CHistory& folders = AppCore().m_downloadLocationsHistory;
    folders.SetCapacity(5);
    folders.Add(QStringLiteral("/old"), true);
    folders.Add(QStringLiteral("/new"), true);
    AppCore().m_urlsHistory.SetCapacity(5);
    AppCore().m_urlsHistory.Add(QStringLiteral("http://h/history"), false);
    Open(QStringLiteral("http://h/opened"), TestEnvironment::root());
    // The browse request below still has to start at the folder typed in the box after the stored
    // location is cleared.
    dialog->m_pAddGeneralPage->m_strLocation.clear();
    QComboBox* location = page->LocationBox();
    // Both history entries are in the box, newest first, while its text stays the folder Open
    // typed.
    EXPECT_EQ(location->count(), 2);
    EXPECT_EQ(location->itemText(0), QStringLiteral("/new"));
    EXPECT_EQ(page->UrlBox()->currentText(), QStringLiteral("http://h/opened"));
    EXPECT_EQ(page->UrlBox()->itemText(0), QStringLiteral("http://h/history"));
    EXPECT_FALSE(page->m_bLocationChanged);
    EXPECT_FALSE(page->m_bDescriptionChanged);

    // The first browse is cancelled and changes neither the box nor the flag; the second returns
    // "/picked".
    prompts.folders = {std::nullopt, QStringLiteral("/picked")};
    page->BrowseButton()->click();
    EXPECT_EQ(location->currentText(), TestEnvironment::root());
    EXPECT_FALSE(page->m_bLocationChanged);
    page->BrowseButton()->click();
    ASSERT_EQ(prompts.folderRequests.size(), 2);
    EXPECT_EQ(prompts.folderRequests[0].title, QStringLiteral("请选择下载位置"));
    EXPECT_EQ(prompts.folderRequests[0].initial, TestEnvironment::root());
    EXPECT_EQ(location->currentText(), QStringLiteral("/picked"));
    EXPECT_TRUE(page->m_bLocationChanged);
}

// A paste longer than a box's limit was cut to the limit without a word; the
// text now stays whole and Start refuses it on the box's tab.
TEST_F(AddDownloadPageTest, OverlongTextStaysWholeAndIsRefusedOnItsTab)
{
    const struct
    {
        // edit and focus are lambdas because page and dialog change with every Open. The limits:
        // the folder's maximum, 255 characters for the description, 128 for the user name, each
        // exceeded by one character.
        const char* name;
        int tab;
        std::function<QLineEdit*()> edit;
        std::function<QWidget*()> focus;
        QString text;
        const char* message;
    } cases[] = {
        {"folder", 0, [&] { return page->LocationBox()->lineEdit(); }, [&] { return page->LocationBox(); },
         TestEnvironment::root() + u'/' + QString(kMaxFolderInputLength, u'f'), "下载位置过长。"},
        {"description", 0, [&] { return page->DescriptionEdit(); }, [&] { return page->DescriptionEdit(); },
         QString(256, u'd'), "文本过长。 请输入不超过 255 个字符。"},
        {"user name", 1, [&] { return dialog->m_pAuthorizationPage->UserEdit(); },
         [&] { return dialog->m_pAuthorizationPage->UserEdit(); }, QString(129, u'u'),
         "文本过长。 请输入不超过 128 个字符。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(QStringLiteral("http://h/a"));
        // Authorisation is on, so the user name is checked as well.
        dialog->m_pAuthorizationPage->m_bUseAuthorization = true;
        dialog->Tabs()->setCurrentIndex(c.tab);
        QLineEdit* edit = c.edit();
        edit->clear();
        // The text arrives through the clipboard and paste(), as a user's paste does, not through
        // setText.
        QGuiApplication::clipboard()->setText(c.text);
        edit->paste();
        EXPECT_EQ(edit->text(), c.text);
        // Tab 2 is shown, so Start has to switch back to the box's own tab.
        dialog->Tabs()->setCurrentIndex(2);
        const Outcome outcome = Start();
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        EXPECT_EQ(outcome.tab, c.tab);
        EXPECT_EQ(outcome.focus, c.focus());
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_FALSE(dialog->IsClosed());
    }
}

TEST_F(AddDownloadPageTest, TheSizeLinkProbesOneAddressAtATimeAndShowsTheAnswer)
{
    // HEAD answers: a size with no body.
    const FaultServer::Script sized{
        FaultServer::send("HTTP/1.1 200 OK\r\nContent-Length: 1536\r\nConnection: close\r\n\r\n"),
        FaultServer::close()};
    // "/held" waits 600 ms before the sized reply, "/f.bin" gets it at once and any other target
    // gets 404.
    FaultServer server([&sized](const FaultServer::Request& request) {
        if (request.target == "/held")
            return FaultServer::Script{FaultServer::wait(600)} + sized;
        return request.target == "/f.bin" ? sized : FaultServer::answer(404);
    });
    Open(QString());
    const QString before = SizeText();
    // With no address, the link sends nothing and the text stays as it was.
    ClickSize(); // no address: nothing
    EXPECT_EQ(SizeText(), before);
    EXPECT_TRUE(server.requests().isEmpty());

    page->UrlBox()->setEditText(server.url(QStringLiteral("/f.bin")));
    ClickSize();
    EXPECT_EQ(SizeText(), QStringLiteral("工作中..."));
    ASSERT_TRUE(WaitFor([&] { return SizeText() != QStringLiteral("工作中..."); }));
    // 1536 bytes / 1024 = 1.5, shown as "1.50 KB".
    EXPECT_EQ(SizeText(), QStringLiteral("文件大小：1.50 KB, 刷新"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].requestLine, QByteArray("HEAD /f.bin HTTP/1.1"));
    // The probe sends the configured user agent.
    EXPECT_EQ(server.requests()[0].header("User-Agent"), AppCore().m_settings.UserAgent.toUtf8());

    // A click while a probe runs only waits for it; an address changed meanwhile
    // is probed once the old answer is in.
    page->UrlBox()->setEditText(server.url(QStringLiteral("/held")));
    ClickSize();
    page->UrlBox()->setEditText(server.url(QStringLiteral("/missing")));
    // The second click, during the /held probe, starts nothing; /missing is probed after /held has
    // answered, gets 404 and shows the failure text, making three requests in all.
    ClickSize();
    EXPECT_EQ(SizeText(), QStringLiteral("工作中..."));
    EXPECT_TRUE(WaitFor([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return SizeText() != QStringLiteral("工作中..."); }));
    EXPECT_EQ(SizeText(), QStringLiteral("失败，重试"));
    EXPECT_EQ(server.requests().size(), 3);

    // Closed while a probe runs: the answer goes nowhere.
    page->UrlBox()->setEditText(server.url(QStringLiteral("/held")));
    ClickSize();
    EXPECT_TRUE(WaitFor([&] { return server.requests().size() == 4; }));
    // Weak, so it tells when the probe thread has let go of the record.
    const std::weak_ptr<CUrlInfo> probe = page->m_urlInfo;
    dialog.reset();
    // The thread lets go of the record once it has posted whatever it would.
    ASSERT_TRUE(WaitFor([&] { return probe.expired(); }));
    // Events the thread posted for the destroyed page are delivered and must go nowhere.
    QCoreApplication::sendPostedEvents();
}

TEST_F(AddDownloadPageTest, ARefererIsAnHttpAddressOrNothing)
{
    const struct
    {
        QString typed;
        const char* message;
        const char* stored;
    } cases[] = {
        {QStringLiteral("example.com/p"), nullptr, "http://example.com/p"},
        {QStringLiteral("  "), nullptr, ""},
        {QStringLiteral("ftp://x"), "不支持此 URL 方案。 请输入 HTTP 或 HTTPS URL。", nullptr},
        {QStringLiteral("http://"), "请输入正确的网址。", nullptr},
        {QStringLiteral("http://h/") + QString(kMaxUrlInputLength, u'r'), "URL 过长。", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(40).toStdString());
        Open(QStringLiteral("http://h/a"));
        dialog->Tabs()->setCurrentIndex(3);
        dialog->m_pMorePage->RefererEdit()->setText(c.typed);
        // The general tab is shown, so a refusal has to bring back tab 3 and its referer box.
        dialog->Tabs()->setCurrentIndex(0);
        const Outcome outcome = Start();
        if (!c.message) {
            EXPECT_EQ(dialog->m_pMorePage->m_strReferer, QString::fromUtf8(c.stored));
            continue;
        }
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        EXPECT_EQ(outcome.tab, 3);
        EXPECT_EQ(outcome.focus, dialog->m_pMorePage->RefererEdit());
    }
}
