/*
 * Tests dialog pages and the two sheets that host them: pages created lazily, activation and
 * deactivation through CSheetManager, refused checks that keep the user on the page, keyboard
 * paging on the tab sheet, and the checked-input helpers. TestPage counts creations, inits and
 * saves and can refuse SaveData with a message box. TestHost and TreeHost are dialogs that are
 * also CSheetManager, so m_pActivePage tracks what the sheet shows. ScriptedPrompts records each
 * message box instead of showing it. Focus changes made by FocusControl are posted and only take
 * effect after events are processed, so tests call processEvents before checking focus.
 */
#include "ScriptedPrompts.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogPage.h"
#include "dialogs/SheetManager.h"
#include "dialogs/TabSheet.h"
#include "dialogs/TreeSheet.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

// A page with an edit, a check box and a number edit; its SaveData refuses
// while `refuse` is set, as a failing check does.
class TestPage : public CDialogPage
{
public:
    // The template id only tells the pages apart; the empty second argument is passed through
    // unchanged.
    explicit TestPage(int templateId) : CDialogPage(templateId, {}) {}

    bool SaveData() override
    {
        ++saves;
        if (!refuse)
            return true;
        AppMessageBox(this, QStringLiteral("refused"), MB_OK | MB_ICONWARNING);
        // A refusal shows one warning and returns what FocusControl gives; ARefusedCheck...
        // expects DeactivatePage to fail after this, with focus on the number edit.
        return FocusControl(number);
    }

    QLineEdit* text = nullptr;
    QCheckBox* check = nullptr;
    QLineEdit* number = nullptr;
    bool refuse = false;
    // Counters for CreateControls, OnInitDialog and SaveData, so tests can check that controls are
    // built only once.
    int creations = 0;
    int inits = 0;
    int saves = 0;

protected:
    void CreateControls() override
    {
        ++creations;
        auto* layout = new QVBoxLayout(this);
        text = new QLineEdit(this);
        number = new QLineEdit(this);
        check = new QCheckBox(this);
        layout->addWidget(text);
        layout->addWidget(check);
        layout->addWidget(number);
        setTabOrder(text, check);
        setTabOrder(check, number);
    }
    bool OnInitDialog() override
    {
        ++inits;
        return true;
    }
};

// A host dialog with both kinds of sheet over pages of its own.
class TestHost : public QDialog, public CSheetManager
{
public:
    // tabPages is filled by its member initializer before this body runs, so the pages exist when
    // they are added.
    TestHost()
    {
        auto* layout = new QHBoxLayout(this);
        tabs = new CTabSheet(*this, this);
        for (TestPage* page : tabPages)
            tabs->AddPage(page->objectName(), page);
        layout->addWidget(tabs);
    }
    // Deleting a QObject takes it out of its parent's child list, so freeing the pages here is
    // correct whether or not the sheet has reparented them.
    ~TestHost() override
    {
        for (TestPage* page : tabPages)
            delete page;
    }

    TestPage* tabPages[3] = {new TestPage(1), new TestPage(2), new TestPage(3)};
    CTabSheet* tabs;
};

class TreeHost : public QDialog, public CSheetManager
{
public:
    // Page b is added as a child of a, and c as a second top-level item.
    TreeHost() : sheet(*this, this, 1059, 1060)
    {
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(sheet.Tree());
        layout->addWidget(sheet.Stack());
        QTreeWidgetItem* top = sheet.AddPage(QStringLiteral("a"), pages[0]);
        sheet.AddPage(QStringLiteral("b"), pages[1], top);
        sheet.AddPage(QStringLiteral("c"), pages[2]);
        // Expanded so b has a visible rectangle to click.
        sheet.Tree()->expandAll();
    }
    ~TreeHost() override
    {
        for (TestPage* page : pages)
            delete page;
    }

    TestPage* pages[3] = {new TestPage(10), new TestPage(11), new TestPage(12)};
    CTreeSheet sheet;
};

// A failing ASSERT returns only from this helper; the calling test keeps going.
void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

TEST(SheetManager, NullPagesAreAcceptedAndActivatingOneClearsTheActivePage)
{
    TestHost host;
    // Deactivating no page succeeds without doing anything.
    EXPECT_TRUE(host.DeactivatePage(nullptr, true));
    // Start activates the first tab's page.
    host.tabs->Start();
    ASSERT_EQ(host.m_pActivePage, host.tabPages[0]);
    // Activating null succeeds and leaves no page active.
    EXPECT_TRUE(host.ActivatePage(nullptr, &host));
    EXPECT_EQ(host.m_pActivePage, nullptr);
}

TEST(SheetManager, PagesAreBuiltOnFirstShowOnlyAndComeBackShownEnabledAndFocused)
{
    ScriptedPrompts prompts;
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    TestPage& first = *host.tabPages[0];
    // Pages the user has not shown are never built.
    EXPECT_FALSE(host.tabPages[1]->isCreated());
    EXPECT_FALSE(host.tabPages[2]->isCreated());
    // A newly shown page puts focus on its first control in tab order.
    EXPECT_EQ(QApplication::focusWidget(), first.text);

    host.tabs->setCurrentIndex(1);
    EXPECT_TRUE(host.tabPages[1]->isCreated());
    EXPECT_FALSE(first.isVisible());
    // Leaving a page hides it and also disables it.
    EXPECT_FALSE(first.isEnabled());
    // Set so that any check would show a box; neither saves nor boxes may appear.
    first.refuse = true; // switching tabs never checks
    host.tabs->setCurrentIndex(0);
    EXPECT_EQ(first.saves, 0);
    EXPECT_TRUE(prompts.boxes.isEmpty());

    // Coming back reuses the built page: one creation and one init even after two activations.
    EXPECT_EQ(first.creations, 1);
    EXPECT_EQ(first.inits, 1);
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(first.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), first.text);
    EXPECT_EQ(host.m_pActivePage, &first);
}

TEST(SheetManager, ARefusedCheckKeepsThePageAndBringsTheFocusToTheFailingControl)
{
    ScriptedPrompts prompts;
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    TestPage& page = *host.tabPages[0];
    page.refuse = true;

    // Deactivating with the check on runs SaveData, which refuses.
    EXPECT_FALSE(host.DeactivatePage(&page, true));
    EXPECT_EQ(prompts.boxes.size(), 1);
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(host.m_pActivePage, &page);
    // FocusControl records the control to focus straight away, while the focus itself moves only
    // once the posted event is processed.
    EXPECT_EQ(page.m_hWndFocusControl, page.number);
    EXPECT_EQ(QApplication::focusWidget(), page.text); // posted, not yet moved
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page.number);

    // Without the check the page hides and disables even though it would refuse.
    EXPECT_TRUE(host.DeactivatePage(&page, false));
    EXPECT_FALSE(page.isVisible());
    EXPECT_FALSE(page.isEnabled());
    // Deactivation does not clear m_pActivePage.
    EXPECT_EQ(host.m_pActivePage, &page); // only activating changes it
}

TEST(DialogPage, FocusingNoControlPostsNothingAndRecordsNone)
{
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    TestPage& page = *host.tabPages[0];
    // Focus the number edit first, so any later focus move would show.
    page.FocusControl(page.number);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), page.number);

    // A null control is refused, stored as null, and leaves focus where it was.
    EXPECT_FALSE(page.FocusControl(nullptr));
    EXPECT_EQ(page.m_hWndFocusControl, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page.number);
}

TEST(DialogPage, CheckedNumbersAcceptTheBoundsAndRefuseTheRestWithTheRange)
{
    struct Case
    {
        const char* text;
        int minimum;
        int maximum;
        bool isSigned;
        bool accepted;
        int value;
        const char* message;
    };
    // The expected message text embeds the range being checked; both strings are compared
    // verbatim.
    const char* unsignedRange = "请输入一个介于 0 和 100 之间的值";
    const char* stepRange = "请输入一个介于 1 和 2147483647 之间的值";
    // Empty, non-numeric, negative for unsigned, over the maximum and trailing junk are refused;
    // surrounding spaces and a plus sign are accepted.
    const Case cases[] = {
        {"", 0, 100, false, false, 0, unsignedRange},
        {"abc", 0, 100, false, false, 0, unsignedRange},
        {"-1", 0, 100, false, false, 0, unsignedRange},
        {"101", 0, 100, false, false, 0, unsignedRange},
        {"12abc", 0, 100, false, false, 0, unsignedRange},
        {"0", 0, 100, false, true, 0, nullptr},
        {" +100 ", 0, 100, false, true, 100, nullptr},
        {"0", 1, INT_MAX, true, false, 0, stepRange},
        {"2147483648", 1, INT_MAX, true, false, 0, stepRange},
        {"4294967297", 1, INT_MAX, true, false, 0, stepRange},
        {"2147483647", 1, INT_MAX, true, true, INT_MAX, nullptr},
        {"-5", -10, -1, true, true, -5, nullptr},
    };
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    TestPage& page = *host.tabPages[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh recorder per case, so each case sees only its own box.
        ScriptedPrompts prompts;
        // Focus starts elsewhere, so a refused value must move focus to the number edit.
        page.text->setFocus();
        page.number->setText(QString::fromUtf8(c.text));
        // A marker value: a refused check must not write the output.
        int value = -7777;
        EXPECT_EQ(page.GetDlgItemIntChecked(page.number, c.minimum, c.maximum, &value, c.isSigned), c.accepted);
        QCoreApplication::processEvents();
        if (c.accepted) {
            EXPECT_EQ(value, c.value);
            EXPECT_TRUE(prompts.boxes.isEmpty());
            continue;
        }
        EXPECT_EQ(value, -7777);
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].text, QString::fromUtf8(c.message));
        // Each refusal uses the application caption and an error icon.
        EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("Vandrel"));
        EXPECT_EQ(prompts.boxes[0].flags & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(QApplication::focusWidget(), page.number);
    }
}

TEST(TabSheet, CtrlKeysStepThroughTheTabsWithWrapFromAnyControl)
{
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    // Keys go to whatever has focus, which is a page control, so the sheet catches them from any
    // control.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    // Ctrl+PageUp from the first tab wraps around to the last tab, 2.
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(host.tabs->currentIndex(), 2);
    EXPECT_EQ(host.m_pActivePage, host.tabPages[2]);
    EXPECT_EQ(QApplication::focusWidget(), host.tabPages[2]->text);
    // Ctrl+Tab from the last tab wraps to 0.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(host.tabs->currentIndex(), 0);
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(host.tabs->currentIndex(), 1);
    // Ctrl+Shift+Tab arrives as Backtab; both spellings step back.
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(host.tabs->currentIndex(), 0);
    // Back from tab 0 wraps around to tab 2.
    press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(host.tabs->currentIndex(), 2);
}

TEST(TabSheet, ArrowKeysOnTheTabsChangeThePageAndKeepTheFocusOnTheTabs)
{
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    QTabBar* bar = host.tabs->tabBar();
    // Focus on the tab bar itself, not on a page control.
    bar->setFocus(Qt::TabFocusReason);
    // Arrow keys switch the page but leave focus on the bar, so further arrows keep paging.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(host.m_pActivePage, host.tabPages[1]);
    EXPECT_TRUE(host.tabPages[1]->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(host.m_pActivePage, host.tabPages[2]);
    EXPECT_EQ(QApplication::focusWidget(), bar);
}

TEST(TreeSheet, ARefusingPageKeepsTheTreeWhereItIsForMouseKeysAndCode)
{
    ScriptedPrompts prompts;
    TreeHost host;
    ShowActive(host);
    QTreeWidget* tree = host.sheet.Tree();
    QTreeWidgetItem* a = tree->topLevelItem(0);
    QTreeWidgetItem* b = a->child(0);
    QTreeWidgetItem* c = tree->topLevelItem(1);
    int activations = 0;
    QObject::connect(&host.sheet, &CTreeSheet::PageActivated, [&activations] { ++activations; });

    // Selecting in code activates the page and shows it in the stack.
    host.sheet.SelectPage(host.pages[0]);
    ASSERT_EQ(host.m_pActivePage, host.pages[0]);
    EXPECT_EQ(host.sheet.Stack()->currentWidget(), host.pages[0]);
    // Only activations after the refusal is armed are counted.
    activations = 0;
    host.pages[0]->refuse = true;

    // Checks after each attempt: the tree, the active page and the focus all stay on a, and page c
    // is never built.
    const auto stays = [&](const char* how) {
        SCOPED_TRACE(how);
        // Lets the posted focus move to the failing control happen.
        QCoreApplication::processEvents();
        EXPECT_EQ(tree->currentItem(), a);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{a});
        EXPECT_EQ(host.m_pActivePage, host.pages[0]);
        EXPECT_TRUE(host.pages[0]->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), host.pages[0]->number);
        EXPECT_FALSE(host.pages[2]->isCreated());
    };
    // Each of mouse, keyboard and code tries to leave page a for another item.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(c).center());
    stays("mouse");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    stays("keys");
    host.sheet.SelectPage(host.pages[2]);
    stays("code");
    // Each attempt runs its own check, so three boxes.
    EXPECT_EQ(prompts.boxes.size(), 3); // one question per attempt
    EXPECT_EQ(activations, 0);

    host.pages[0]->refuse = false;
    // Once the page accepts, clicking b selects it, activates page b and emits PageActivated once.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b).center());
    EXPECT_EQ(tree->currentItem(), b);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{b});
    EXPECT_EQ(host.m_pActivePage, host.pages[1]);
    EXPECT_EQ(host.sheet.Stack()->currentWidget(), host.pages[1]);
    // The page that was left is disabled.
    EXPECT_FALSE(host.pages[0]->isEnabled());
    EXPECT_EQ(activations, 1);
}

// A paste longer than a box's limit was cut to the limit without a word.
TEST(DialogPage, LongTextIsTakenWholeAndRefusedWithItsLimit)
{
    TestHost host;
    host.tabs->Start();
    ShowActive(host);
    TestPage& page = *host.tabPages[0];
    QLineEdit* edit = page.text;
    QGuiApplication::clipboard()->setText(QStringLiteral("toolong"));
    // The pasted text is kept whole; the limit is checked later and not applied while typing.
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("toolong"));

    ScriptedPrompts prompts;
    // Focus starts elsewhere, so the refusal must bring focus back to the edit.
    page.number->setFocus();
    // Seven characters against a limit of 7 is accepted.
    EXPECT_TRUE(page.CheckTextLength(edit, 7));
    EXPECT_TRUE(prompts.boxes.isEmpty());
    // The same text against 6 is refused with a warning naming the limit, and the text is left as
    // it is.
    EXPECT_FALSE(page.CheckTextLength(edit, 6));
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("文本过长。 请输入不超过 6 个字符。"));
    EXPECT_EQ(prompts.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), QStringLiteral("toolong"));
}

TEST(DialogControls, DigitEditsRefuseOtherCharactersWholeAndAnyLengthIsLeftToTheRangeCheck)
{
    QLineEdit number;
    // The edit accepts only digits.
    AcceptDigitsOnly(&number);
    // Typed keys are filtered one by one: '-' and 'a' are dropped, the digits kept.
    QTest::keyClicks(&number, QStringLiteral("1-2a3"));
    EXPECT_EQ(number.text(), QStringLiteral("123"));
    QGuiApplication::clipboard()->setText(QStringLiteral("45x"));
    // A paste with any non-digit is refused whole: no part of "45x" is kept.
    number.paste();
    EXPECT_EQ(number.text(), QStringLiteral("123"));
    QGuiApplication::clipboard()->setText(QStringLiteral("45678901234567890"));
    number.paste();
    // A digits-only paste of any length is taken; 123 plus 17 digits gives 20, and the range check
    // handles overflow later.
    EXPECT_EQ(number.text(), QStringLiteral("12345678901234567890"));
}
