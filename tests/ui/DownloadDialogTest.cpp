/*
 * UI tests for the add, group and properties download dialogs, run through a fixture that shows
 * each dialog and waits until it is the active window. The add dialog is owned by the test. The
 * properties dialog is built on a row of a fresh main frame, and its closed signal is wired to
 * that frame. Validation message boxes are read back from the fixture's prompts record. The global
 * remembered add settings are reset before and after every test, so values written by one test
 * never reach the next.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "dialogs/AddDownloadDialog.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "dialogs/DownloadAuthorizationPage.h"
#include "dialogs/DownloadConnectionPage.h"
#include "dialogs/DownloadMorePage.h"
#include "dialogs/FixedDownloadDialog.h"
#include "dialogs/FixedDownloadGeneralPage.h"
#include "dialogs/GroupDownloadDialog.h"
#include "dialogs/GroupDownloadGeneralPage.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/RememberedAddSettings.h"
#include "dialogs/TabSheet.h"
#include "engine/HttpDownloader.h"
#include "mainframe/DownloadsView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/core/DownloadItem.h"
#include "support/DownloadBuilder.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

class DownloadDialogTest : public UiFixture
{
protected:
    // The reset here gives each test the default remembered settings, even if an earlier test in
    // the same process changed them.
    DownloadDialogTest() { g_rememberedAddSettings = RememberedAddSettings(); }
    ~DownloadDialogTest() override
    {
        // Tests that never build a frame leave it null, and deleting null does nothing.
        delete frame;
        g_rememberedAddSettings = RememberedAddSettings();
    }

    // A shown, active add dialog (owned by the test).
    std::unique_ptr<CAddDownloadDialog> OpenAdd(const QString& url = QString())
    {
        // The URL is written into the page's field before Create, so it is already there when the
        // dialog is built.
        auto dialog = std::make_unique<CAddDownloadDialog>(nullptr);
        dialog->m_pAddGeneralPage->m_strUrl = url;
        dialog->Create();
        Show(*dialog);
        return dialog;
    }

    static void Show(QWidget& window)
    {
        window.show();
        window.activateWindow();
        // EXPECT rather than ASSERT: a window that fails to activate is reported, but the test
        // carries on. Later key and focus checks then show what went wrong.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QStringList TabLabels(const CDownloadDialog& dialog)
    {
        // Labels are kept in tab order, so comparing them with a split list checks both the names
        // and their order.
        QStringList labels;
        for (int i = 0; i < dialog.Tabs()->count(); ++i)
            labels << dialog.Tabs()->tabText(i);
        return labels;
    }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Keys go to whatever widget holds focus, the same place a user's keystroke would land.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // A frame with one row whose download is in that state; the properties
    // dialog is opened on it.
    CFixedDownloadDialog* OpenProperties(int32_t state, bool running)
    {
        frame = new CMainFrame;
        frame->Create();
        item = AddRow(*frame, running);
        // The state is set after the row exists and before the dialog is created, so the dialog is
        // built against that state.
        DownloadBuilder(*item->m_pDownloader).SetState(state);
        auto* dialog = new CFixedDownloadDialog(item, frame, frame);
        // The item is given the dialog before the closed signal is wired. The frame's close
        // handler is what later lets the item drop it again, as the folder test checks.
        item->SetDialog(dialog);
        QObject::connect(dialog, &CDownloadDialog::DownloadDialogClosed, frame, &CMainFrame::OnDownloadDialogClosed);
        dialog->Create();
        Show(*dialog);
        return dialog;
    }

    // Owned by the fixture and deleted in its destructor. The item is set only by OpenProperties.
    CMainFrame* frame = nullptr;
    CDownloadItem* item = nullptr;
};

} // namespace

TEST_F(DownloadDialogTest, EachTypeHasItsTitleTabsAndButtons)
{
    auto add = OpenAdd();
    EXPECT_EQ(add->objectName(), QStringLiteral("dlg310"));
    EXPECT_EQ(add->windowTitle(), QStringLiteral("添加新的下载"));
    EXPECT_EQ(TabLabels(*add), QString("常规,授权,连接,更多").split(u','));
    EXPECT_TRUE(add->StartButton()->isDefault());
    EXPECT_TRUE(add->LaterButton());
    EXPECT_TRUE(add->RememberCheck());
    EXPECT_EQ(add->m_pActivePage, add->m_pAddGeneralPage);

    // The group dialog is created but never shown; its title and tab labels are checked after
    // Create alone.
    CGroupDownloadDialog group(nullptr);
    group.Create();
    EXPECT_EQ(group.windowTitle(), QStringLiteral("下载群组属性"));
    EXPECT_EQ(TabLabels(group), QString("常规,授权,连接,更多").split(u','));
    EXPECT_TRUE(group.OkButton()->isDefault());
    EXPECT_EQ(group.CancelButton()->text(), QStringLiteral("取消"));

    CFixedDownloadDialog* properties = OpenProperties(NeedToPrepare, false);
    EXPECT_EQ(properties->windowTitle(), QStringLiteral("下载属性"));
    // Only the properties dialog has a fifth tab, and it comes first, ahead of the four shared
    // ones.
    EXPECT_EQ(TabLabels(*properties), QString("状态,常规,授权,连接,更多").split(u','));
    EXPECT_TRUE(properties->OkButton()->isDefault());
    EXPECT_EQ(properties->CancelButton()->text(), QStringLiteral("关闭"));
    EXPECT_EQ(properties->StartButton()->toolTip(), QStringLiteral("开始"));
    EXPECT_EQ(properties->PauseButton()->toolTip(), QStringLiteral("暂停"));
}

TEST_F(DownloadDialogTest, CtrlKeysWrapAroundTheTabsWithoutCheckingThePageLeft)
{
    auto dialog = OpenAdd();
    // The location is set to a path that does not exist, so any check of the general page on
    // leaving it would raise a box. The empty prompts list at the end shows no check ran.
    dialog->m_pAddGeneralPage->LocationBox()->setEditText(QStringLiteral("/nonexistent/x"));
    dialog->m_pAddGeneralPage->UrlBox()->setFocus();
    // With four tabs, Ctrl+PageUp from index 0 wraps back to 3. Ctrl+Tab from 3 wraps forward to
    // 0, Ctrl+PageDown goes 0 to 1, and Ctrl+Shift+Backtab goes 1 to 0.
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 3);
    EXPECT_TRUE(dialog->m_pMorePage->isVisible());
    EXPECT_TRUE(dialog->m_pMorePage->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog->m_pMorePage->RefererEdit());
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 1);
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(DownloadDialogTest, ConfirmingChecksTheGeneralPageBehindAnotherTabAndBringsItForward)
{
    auto dialog = OpenAdd(QStringLiteral("http://h/a.zip"));
    QSignalSpy closed(dialog.get(), &CDownloadDialog::DownloadDialogClosed);
    dialog->m_pAddGeneralPage->LocationBox()->setEditText(QStringLiteral("/nonexistent/x"));
    dialog->Tabs()->setCurrentIndex(3);
    int tabDuringBox = -1;
    // The hook runs while the box is up. It records which tab was showing at that moment, proving
    // the general page was brought forward before the warning appeared.
    prompts.during = [&] { tabDuringBox = dialog->Tabs()->currentIndex(); };
    dialog->StartButton()->click();

    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("指定的下载位置不存在。"));
    EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("Vandrel"));
    EXPECT_EQ(prompts.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(tabDuringBox, 0);
    // Pending events are processed so the focus move onto the location box takes effect before it
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dialog->m_pAddGeneralPage->LocationBox());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(DownloadDialogTest, TheRememberFlagFollowsHowTheAddDialogCloses)
{
    // Each row gives the flag before opening, the check box state, how the dialog closes, and the
    // expected flag afterwards. Closing the window stores before AND checked: true with unchecked
    // gives false. Esc leaves the flag as it was. A refused start stores the check box as is, so
    // false with checked gives true.
    enum class Close { Box, Esc, FailedStart };
    const struct
    {
        bool before;
        bool checked;
        Close close;
        bool after;
    } cases[] = {
        {false, true, Close::Box, false},
        {true, false, Close::Box, false},
        {true, true, Close::Box, true},
        {true, false, Close::Esc, true},
        {true, false, Close::FailedStart, false},
        {false, true, Close::FailedStart, true},
    };
    for (const auto& c : cases) {
        // Only the close kind is traced, so several failing rows can show the same number.
        SCOPED_TRACE(int(c.close));
        g_rememberedAddSettings.m_bRemember = c.before;
        g_rememberedAddSettings.m_strDescription = QStringLiteral("kept");
        auto dialog = OpenAdd(); // an empty address: start is refused
        dialog->RememberCheck()->setChecked(c.checked);
        if (c.close == Close::Box)
            dialog->close();
        else if (c.close == Close::Esc)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->StartButton()->click();
        EXPECT_EQ(g_rememberedAddSettings.m_bRemember, c.after);
        // The description must survive every case, so none of these closes writes anything but the
        // flag.
        EXPECT_EQ(g_rememberedAddSettings.m_strDescription, QStringLiteral("kept"));
        EXPECT_EQ(dialog->IsClosed(), c.close != Close::FailedStart);
        if (dialog->IsClosed()) {
            EXPECT_EQ(dialog->m_nResult, ResultCancel);
        }
    }
}

TEST_F(DownloadDialogTest, RememberedValuesFillANewDialogAndAreKeptWithoutOpeningTheirTabs)
{
    RememberedAddSettings& remembered = g_rememberedAddSettings;
    // Every remembered field is filled. The location is the test root, a folder that exists, so
    // both starts in this test can succeed.
    remembered = {true, TestEnvironment::root(), "d", true, true, "u", "p", Proxy, "http://r/"};
    auto dialog = OpenAdd(QStringLiteral("http://h/a.zip"));
    QSignalSpy closed(dialog.get(), &CDownloadDialog::DownloadDialogClosed);
    EXPECT_TRUE(dialog->RememberCheck()->isChecked());
    dialog->LaterButton()->click();

    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(dialog->m_nResult, ResultLater);
    EXPECT_FALSE(dialog->isVisible());
    // The authorization tab was never opened, yet its fields already hold the remembered values.
    EXPECT_FALSE(dialog->m_pAuthorizationPage->isCreated());
    EXPECT_EQ(dialog->m_pAddGeneralPage->m_strLocation, TestEnvironment::root());
    EXPECT_EQ(dialog->m_pAddGeneralPage->m_strDescription, QStringLiteral("d"));
    EXPECT_TRUE(dialog->m_pAddGeneralPage->m_bGetInfo);
    EXPECT_TRUE(dialog->m_pAuthorizationPage->m_bUseAuthorization);
    EXPECT_EQ(dialog->m_pAuthorizationPage->m_strUserName, QStringLiteral("u"));
    EXPECT_EQ(dialog->m_pAuthorizationPage->m_strPassword, QStringLiteral("p"));
    EXPECT_EQ(dialog->m_pConnectionPage->m_nAccessType, Proxy);
    EXPECT_EQ(dialog->m_pMorePage->m_strReferer, QStringLiteral("http://r/"));

    // Start, with a new description remembered.
    auto next = OpenAdd(QStringLiteral("http://h/b.zip"));
    // The spaces around the text are dropped before the description is remembered, so "  new  " is
    // stored as "new".
    next->m_pAddGeneralPage->DescriptionEdit()->setText(QStringLiteral("  new  "));
    next->StartButton()->click();
    EXPECT_EQ(next->m_nResult, ResultStart);
    EXPECT_EQ(remembered.m_strDescription, QStringLiteral("new"));
}

TEST_F(DownloadDialogTest, AModalGroupDialogIsLeftToItsCaller)
{
    frame = new CMainFrame;
    frame->Create();
    // The dialog lives on the stack, so nothing here may schedule its deletion.
    CGroupDownloadDialog dialog(frame);
    QObject::connect(&dialog, &CDownloadDialog::DownloadDialogClosed, frame, &CMainFrame::OnDownloadDialogClosed);
    // The zero timer fires inside DoModal's event loop, so the fields are filled and OK is pressed
    // while the dialog is modal. If OK is refused, reject ends the loop, so the test fails instead
    // of hanging.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.m_pGroupGeneralPage->LocationBox()->setEditText(TestEnvironment::root());
        dialog.m_pGroupGeneralPage->DescriptionEdit()->setText(QStringLiteral("x"));
        dialog.OkButton()->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    RunDeferredDeletes(); // nothing was scheduled: the dialog is still whole
    EXPECT_EQ(dialog.m_nResult, ResultOk);
    // Only the description counts as changed. The location flag stays false even though its text
    // was set.
    EXPECT_TRUE(dialog.m_pGroupGeneralPage->m_bDescriptionChanged);
    EXPECT_FALSE(dialog.m_pGroupGeneralPage->m_bLocationChanged);
    EXPECT_EQ(dialog.m_pGroupGeneralPage->m_strLocation, TestEnvironment::root());
    EXPECT_FALSE(dialog.m_pAuthorizationPage->m_bChanged);
}

TEST_F(DownloadDialogTest, StartAndPauseFollowTheRunningFlagEvenAfterTheStateHasSettled)
{
    CFixedDownloadDialog* dialog = OpenProperties(Transferring, true);
    CHttpDownloader& download = *item->m_pDownloader;
    EXPECT_TRUE(dialog->PauseButton()->isEnabled());
    EXPECT_FALSE(dialog->StartButton()->isEnabled());
    // While the running flag is still set, a timer tick with the state already Paused must not
    // flip the buttons. They follow the flag only after it clears and the next tick arrives.
    DownloadBuilder(download).SetState(Paused); // the final state is written before the flag clears
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    DownloadBuilder(download).SetRunning(false);
    frame->OnTimer(CMainFrame::ID_TIMER_UPDATE);
    EXPECT_TRUE(dialog->StartButton()->isEnabled());
    EXPECT_FALSE(dialog->PauseButton()->isEnabled());
}

TEST_F(DownloadDialogTest, PauseTakesAnIdleRowOutOfTheQueueAndKeepsTheDialogOpen)
{
    CFixedDownloadDialog* dialog = OpenProperties(Paused, false);
    item->SetQueued(true);
    // The button is enabled by hand, so the click reaches its handler whatever state the dialog
    // first gave it.
    dialog->PauseButton()->setEnabled(true);
    dialog->PauseButton()->click();
    EXPECT_FALSE(item->IsQueued());
    EXPECT_EQ(item->m_pDownloader->GetState(), Paused);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DownloadDialogTest, OkAppliesTheFolderOnlyToADownloadNotYetPrepared)
{
    const QString folder = TestEnvironment::root() + QStringLiteral("/x");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const int32_t state : {NeedToPrepare, PrepairingFailed, Prepared}) {
        SCOPED_TRACE(state);
        // Each case drops the previous frame, and its dialog and row, before building a new one.
        // Nulling the pointer keeps the destructor from deleting it twice.
        delete std::exchange(frame, nullptr);
        CFixedDownloadDialog* dialog = OpenProperties(state, false);
        const QString before = item->m_pDownloader->GetDownloadLocation();
        dialog->Tabs()->setCurrentIndex(1);
        auto* box = dialog->m_pFixedGeneralPage->LocationBox();
        EXPECT_EQ(box->isEnabled(), state == NeedToPrepare);
        // The trailing slashes are removed when the folder is applied, so a NeedToPrepare download
        // ends with the bare folder. The other states keep the location they had before, though
        // the description is applied in every state.
        box->setEditText(folder + QStringLiteral("//"));
        dialog->m_pFixedGeneralPage->DescriptionEdit()->setText(QStringLiteral("described"));
        dialog->OkButton()->click();
        EXPECT_TRUE(dialog->IsClosed());
        EXPECT_EQ(item->m_pDownloader->GetDownloadLocation(), state == NeedToPrepare ? folder : before);
        EXPECT_EQ(item->m_pDownloader->GetDescription(), QStringLiteral("described"));
        EXPECT_EQ(item->Dialog(), nullptr); // the closing notice let go of it
        EXPECT_TRUE(prompts.boxes.isEmpty());
    }
}

TEST_F(DownloadDialogTest, TabVisitsTheAddPagesControlsInTheirOrder)
{
    auto dialog = OpenAdd();
    CAddDownloadGeneralPage* page = dialog->m_pAddGeneralPage;
    // Ticking the group box brings its three edits into the tab chain between the box and the
    // location.
    page->GroupCheck()->click(); // the group's fields take the focus too
    page->UrlBox()->setFocus();
    const QList<QWidget*> order{page->UrlBox(),        page->GetSizeLabel(),    page->GroupCheck(),
                                page->GroupEdits()[0], page->GroupEdits()[1],   page->GroupEdits()[2],
                                page->LocationBox(),   page->BrowseButton(),    page->DescriptionEdit(),
                                page->GetInfoCheck(),  dialog->Tabs()->tabBar(), dialog->RememberCheck()};
    QList<QWidget*> visited;
    // Focus is recorded before each Tab, so the list holds one entry per press. The last press
    // moves focus past the remember box, and that move is not recorded.
    for (qsizetype i = 0; i < order.size(); ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, order);
}
