/*
 * Tests the tray icon's menu and its click handling on a freshly created main frame. Each test
 * builds a CMainFrame and drives it by emitting the fixture's tray Activated signal directly, or
 * by triggering menu actions, then checks which windows are visible.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "app/gui/TrayIcon.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MainFrame.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>

namespace {

// The frame is held in a QPointer, so if anything destroys it during a test the pointer turns null
// and the destructor's delete does nothing.
class TrayIconTest : public UiFixture
{
protected:
    TrayIconTest()
    {
        frame = new CMainFrame;
        frame->Create();
    }
    ~TrayIconTest() override { delete frame; }

    // Emits the same signal a real tray click would, with a fixed click point, so the frame's
    // handler sees an ordinary activation.
    void Activate(TrayEvent event) { emit tray.Activated(event, QPoint(40, 40)); }

    QPointer<CMainFrame> frame;
};

TEST_F(TrayIconTest, TheMenuHoldsItsCommandsInOrderWithOpenAsTheDefault)
{
    QMenu* menu = frame->TrayMenu();
    ASSERT_TRUE(menu);
    QList<int> ids;
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Separators carry no command, so they are recorded as 0; this is how the expected list
        // below marks them. Other actions carry their command id in data().
        ids << (action->isSeparator() ? 0 : action->data().toInt());
        texts << action->text();
    }
    EXPECT_EQ(ids, (QList<int>{ID_TRAY_OPEN, ID_DOWNLOAD_ADD, 0, ID_START_ALL, ID_PAUSE_ALL, 0, ID_URL_MONITOR,
                               ID_OPTIONS, 0, ID_APP_EXIT}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("打开(&O)"), QStringLiteral("添加下载(&A)..."), {},
                                  QStringLiteral("全部开始"), QStringLiteral("全部暂停"), {},
                                  QStringLiteral("URL 监控"), QStringLiteral("选项(&T)..."), {},
                                  QStringLiteral("退出(&X)")}));
    // The first action, Open, must be the default, so it is the one a double click runs.
    EXPECT_EQ(menu->defaultAction(), menu->actions()[0]);
}

TEST_F(TrayIconTest, ASingleClickDoesNothingAndTheRightClickOpensTheMenu)
{
    // A plain single click must neither raise the hidden frame nor pop up the menu.
    Activate(TrayEvent::Select);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->TrayMenu()->isVisible());
    Activate(TrayEvent::ContextMenu);
    EXPECT_TRUE(frame->TrayMenu()->isVisible());
    EXPECT_FALSE(frame->isVisible());
    // Hidden again so the popup does not outlive the test.
    frame->TrayMenu()->hide();
}

TEST_F(TrayIconTest, DoubleClickAndOpenShowTheHiddenWindowNormalWithItsDialogs)
{
    // With MinimizeToTray set, OnClose hides the frame into the tray instead of ending the
    // program, which the two asserts below depend on.
    SettingStore(AppCore().m_settings.MinimizeToTray, 1);
    auto* dialog = new QDialog(frame);
    // Maximised first so the test can check that bringing the window back restores it normal
    // rather than maximised.
    frame->showMaximized();
    dialog->show();
    frame->OnClose(); // into the tray, its dialog with it
    ASSERT_FALSE(frame->isVisible());
    ASSERT_FALSE(dialog->isVisible());

    Activate(TrayEvent::DoubleClick);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_TRUE(dialog->isVisible());

    frame->hide();
    // Open, the first menu action, must bring the window back just as a double click does.
    frame->TrayMenu()->actions()[0]->trigger();
    EXPECT_TRUE(frame->isVisible());
}

} // namespace
