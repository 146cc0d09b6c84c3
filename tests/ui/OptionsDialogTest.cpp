/*
 * Checks the options dialog: its tree of pages, which page opens first, validation when leaving a
 * page, and how page values reach the dialog's settings copy. OptionsFixture opens the dialog on a
 * start page over its settings object. Tree selection creates and shows a page, and leaving a page
 * checks it and copies its controls into dialog->m_settings. OK does the same for the page in
 * front, and pages never shown are neither created nor checked. Boxes from refused values are
 * collected and read back with TakeBoxes.
 */
#include "OptionsFixture.h"

#include "dialogs/ConnectionPage.h"
#include "dialogs/GeneralPage.h"
#include "dialogs/TreeSheet.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <type_traits>
#include <variant>

namespace {

using OptionsDialogTest = OptionsFixture;

QString ParentText(const QTreeWidgetItem* item)
{
    // Top-level items have no parent and give an empty string.
    return item->parent() ? item->parent()->text(0) : QString();
}

} // namespace

TEST_F(OptionsDialogTest, TheTreeShowsTwelvePagesUnderSixTopItemsWithTheirImages)
{
    Open(OptionsPageGeneral);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("dlg340"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选项"));
    QTreeWidget* tree = Tree();
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    // The six top-level items are pages themselves. With the six children below, that makes twelve
    // pages.
    EXPECT_EQ(top, QStringList({"常规", "连接", "下载", "计划任务", "速度限制", "速度测量仪"}));
    const struct
    {
        OptionsPage page;
        const char* text;
        const char* parent;
    } kChildren[] = {
        {OptionsPageURLMonitor, "URL 监控", "常规"},     {OptionsPageGeneralMisc, "其他", "常规"},
        {OptionsPageProxy, "代理", "连接"},              {OptionsPageSecurity, "安全", "连接"},
        {OptionsPageDownloadsAdvanced, "高级", "下载"},  {OptionsPageDownloadsMisc, "其他", "下载"},
    };
    for (const auto& child : kChildren) {
        QTreeWidgetItem* item = ItemOf(child.page);
        ASSERT_TRUE(item) << child.page;
        EXPECT_EQ(item->text(0), QString::fromUtf8(child.text));
        EXPECT_EQ(ParentText(item), QString::fromUtf8(child.parent));
        EXPECT_TRUE(item->parent()->isExpanded());
        EXPECT_FALSE(item->icon(0).isNull());
    }
    // Compared as 16-pixel images, because two icon objects can differ while showing the same
    // picture.
    EXPECT_EQ(ItemOf(OptionsPageGeneralMisc)->icon(0).pixmap(16).toImage(),
              ItemOf(OptionsPageDownloadsMisc)->icon(0).pixmap(16).toImage())
        << "the two Other items share their image";
}

TEST_F(OptionsDialogTest, EachStartPageShowsItsItemAndOnlyPagesWithDefaultsEnableTheButton)
{
    const struct
    {
        OptionsPage page;
        const char* text;
        bool hasDefaults;
    } kCases[] = {
        {OptionsPageGeneral, "常规", true},           {OptionsPageProxy, "代理", false},
        {OptionsPageScheduler, "计划任务", false},     {OptionsPageSpeedLimiter, "速度限制", true},
        {OptionsPageSpeedMeter, "速度测量仪", true},   {OptionsPageDownloadsMisc, "其他", true},
    };
    // Each start page becomes the tree's current item and the active, visible page. The Set
    // Default button is enabled only on pages that have defaults.
    for (const auto& c : kCases) {
        Open(c.page);
        ASSERT_TRUE(Tree()->currentItem()) << c.page;
        EXPECT_EQ(Tree()->currentItem()->text(0), QString::fromUtf8(c.text));
        EXPECT_EQ(dialog->m_pActivePage, dialog->Page(c.page));
        EXPECT_TRUE(dialog->Page(c.page)->isVisible());
        EXPECT_EQ(SetDefaultEnabled(), c.hasDefaults) << c.page;
    }
}

TEST_F(OptionsDialogTest, AStartIndexOutOfRangeShowsNoPageAndOkEndsWithNothingChecked)
{
    // kOptionsPageCount is one past the last page, so no tree item matches it.
    Open(kOptionsPageCount);
    EXPECT_FALSE(Tree()->currentItem());
    EXPECT_FALSE(dialog->m_pActivePage);
    // No page is created, so OK has nothing to check and succeeds.
    for (int i = 0; i < kOptionsPageCount; ++i)
        EXPECT_FALSE(dialog->Page(i)->isCreated());
    EXPECT_TRUE(Ok());
}

TEST_F(OptionsDialogTest, ARefusedValueKeepsThePageItsItemAndTheFocusAndOkStaysOpen)
{
    Open(OptionsPageConnection);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* timeout = Page<CConnectionPage>()->ConnectTimeoutEdit();
    timeout->clear();
    // One more than the allowed maximum of 60000.
    QTest::keyClicks(timeout, QStringLiteral("60001"));

    // Leaving the page checks it. The refusal shows one box and keeps the Connection page, its
    // tree item and its selection.
    EXPECT_FALSE(Select(OptionsPageProxy));
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("请输入一个介于 0 和 60000 之间的值")});
    EXPECT_EQ(Tree()->currentItem(), ItemOf(OptionsPageConnection));
    EXPECT_EQ(Tree()->selectedItems(), QList<QTreeWidgetItem*>{ItemOf(OptionsPageConnection)});
    EXPECT_TRUE(dialog->Page(OptionsPageConnection)->isVisible());
    // The target page is never even created when the switch is refused.
    EXPECT_FALSE(dialog->Page(OptionsPageProxy)->isCreated());
    // After the box, the focus returns to the refused edit. WaitFor polls until that happens.
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == timeout; }));

    // OK checks the page in front too, so it shows the same box again and leaves the dialog open.
    EXPECT_FALSE(Ok());
    EXPECT_EQ(TakeBoxes().size(), 1);
    EXPECT_TRUE(dialog->isVisible());

    timeout->setText(QStringLiteral("60000"));
    EXPECT_TRUE(Select(OptionsPageProxy));
    // Once the value is allowed, leaving the page stores it in the dialog's copy.
    EXPECT_EQ(dialog->m_settings.ConnectTimeout, 60000);
}

TEST_F(OptionsDialogTest, APageNeverShownIsNeitherCheckedNorStored)
{
    // Out of range, so the Connection page would refuse it if it were ever checked.
    settings.ConnectTimeout = 99999; // hand-edited
    Open(OptionsPageGeneral);
    // Only the General page was shown, so OK never checks the Connection page and the value passes
    // through unchanged.
    EXPECT_TRUE(Ok());
    EXPECT_EQ(dialog->m_settings.ConnectTimeout, 99999);
    EXPECT_FALSE(dialog->Page(OptionsPageConnection)->isCreated());
}

TEST_F(OptionsDialogTest, ComingBackToAPageShowsWhatTheUserLeftThere)
{
    Open(OptionsPageConnection);
    SetText(Page<CConnectionPage>()->UserAgentBox(), QStringLiteral("abc"));
    // Leaving the page copies its controls into m_settings, and returning refills the controls
    // from that copy.
    ASSERT_TRUE(Select(OptionsPageProxy));
    EXPECT_FALSE(dialog->Page(OptionsPageConnection)->isVisible());
    EXPECT_FALSE(dialog->Page(OptionsPageConnection)->isEnabled());
    ASSERT_TRUE(Select(OptionsPageConnection));
    EXPECT_EQ(Text(Page<CConnectionPage>()->UserAgentBox()), QStringLiteral("abc"));
    EXPECT_EQ(dialog->m_settings.UserAgent, QStringLiteral("abc")) << "saved when it was left";
}

TEST_F(OptionsDialogTest, SetToDefaultChangesOnlyTheCopyAndOnlyThePageInFront)
{
    settings.MinimizeToTray = 0;
    settings.ConnectRetries = 50;
    Open(OptionsPageGeneral);
    ClickSetDefault();
    // Set Default acts on the General page's controls and its fields in the copy at once. The
    // connection field keeps its value because that field belongs to another page.
    EXPECT_TRUE(Page<CGeneralPage>()->MinimizeToTrayCheck()->isChecked());
    EXPECT_EQ(dialog->m_settings.MinimizeToTray, 1) << "the copy changes at once";
    EXPECT_EQ(dialog->m_settings.ConnectRetries, 50);
    ASSERT_TRUE(Select(OptionsPageProxy));
    // The Proxy page has no defaults, so its button is disabled and the click does nothing.
    ClickSetDefault(); // disabled: nothing
    ASSERT_TRUE(Select(OptionsPageScheduler));
    EXPECT_FALSE(SetDefaultEnabled());
    ASSERT_TRUE(Select(OptionsPageSpeedMeter));
    EXPECT_TRUE(SetDefaultEnabled());
}

TEST_F(OptionsDialogTest, EnterPressesOkAndEscapeCancels)
{
    Open(OptionsPageSecurity);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Return on the focus widget reaches the default button, so the dialog is accepted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    Open(OptionsPageGeneral);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Escape rejects the dialog and hides it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

namespace {

QString FieldText(const CAppSettingsBase& settings, const SettingField& field)
{
    // Renders one field as text, so fields of any type can be compared the same way. Strings are
    // used as is, SYSTEMTIME values as the hex of their bytes, and everything else as a number.
    return std::visit(
        [&settings](auto member) {
            const auto& value = settings.*member;
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return value;
            else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, SYSTEMTIME>)
                return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&value), sizeof value).toHex());
            else
                return QString::number(value);
        },
        field);
}

// The names of the fields whose values differ.
QStringList Changed(const CAppSettingsBase& before, const CAppSettingsBase& after)
{
    // Lists the names in the order AllSettingFields gives. An empty list means every field
    // compares equal.
    QStringList names;
    for (const SettingEntry& entry : AllSettingFields()) {
        if (FieldText(before, entry.field) != FieldText(after, entry.field))
            names << QString::fromLatin1(entry.name);
    }
    return names;
}

} // namespace

TEST_F(OptionsDialogTest, ArrowKeysInTheTreeChangeThePageAndLeaveTheFocusAndEverySettingAlone)
{
    Open(OptionsPageGeneral);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTreeWidget* tree = Tree();
    EXPECT_EQ(QApplication::focusWidget(), tree) << "the dialog opens with the focus in the tree";
    // A copy taken before the walk. Each page stores its values when left, so merely visiting
    // every page must leave all of them unchanged.
    const CAppSettings before = dialog->m_settings;

    const auto walk = [&](Qt::Key key, const char* direction) {
        // kOptionsPageCount - 1 steps go from the first tree item to the last, so a walk down from
        // General ends on the Speed Meter page and the walk back up returns to General.
        for (int step = 0; step < kOptionsPageCount - 1; ++step) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(direction)).arg(step).toStdString());
            QTreeWidgetItem* from = tree->currentItem();
            QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_NE(tree->currentItem(), from);
            EXPECT_EQ(QApplication::focusWidget(), tree);
            EXPECT_EQ(dialog->m_pActivePage, CTreeSheet::PageOf(tree->currentItem()));
            EXPECT_TRUE(dialog->m_pActivePage->isVisible());
        }
    };
    walk(Qt::Key_Down, "down");
    EXPECT_EQ(dialog->m_pActivePage, dialog->Page(OptionsPageSpeedMeter));
    walk(Qt::Key_Up, "up");
    EXPECT_EQ(dialog->m_pActivePage, dialog->Page(OptionsPageGeneral));
    EXPECT_EQ(Changed(before, dialog->m_settings), QStringList());

    // Tab goes from the tree through every control of the page, then to the buttons.
    CDialogPage* page = dialog->Page(OptionsPageGeneral);
    // Only controls that accept Tab and are visible and enabled can take the focus, so only those
    // must be visited.
    QSet<QWidget*> unvisited;
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisible() && control->isEnabled())
            unvisited.insert(control);
    }
    QTest::keyClick(tree, Qt::Key_Tab);
    // Stops once the focus leaves the page. The 50-stop cap ends a Tab order that cycles inside
    // the page.
    for (int stop = 0; stop < 50 && page->isAncestorOf(QApplication::focusWidget()); ++stop) {
        unvisited.remove(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(unvisited.isEmpty()) << unvisited.size() << " controls come after the buttons";
    // The first stop after the page is the Set Default button.
    EXPECT_EQ(QApplication::focusWidget(), dialog->SetDefaultButton());
}
