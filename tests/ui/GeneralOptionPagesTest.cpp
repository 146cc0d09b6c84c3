/*
 * Drives the options dialog through OptionsFixture. Each test seeds the fixture's `settings`,
 * opens one page, works its widgets through the page accessors, and then saves that page or
 * presses OK. It then checks the dialog's own copy in dialog->m_settings and the message boxes
 * recorded in `prompts`. A table pairs each plain check box with the int32 setting it edits, so
 * one loop covers all of them. The other tests cover the history size lists, Set Default and
 * Reset, URL monitor text, numeric refusals on the connection and proxy pages, the HTTP version
 * prefix lookup, the security defaults and the retries up-down.
 */
#include "OptionsFixture.h"

#include "dialogs/ConnectionPage.h"
#include "dialogs/DownloadsMiscPage.h"
#include "dialogs/DownloadsPage.h"
#include "dialogs/GeneralMiscPage.h"
#include "dialogs/GeneralPage.h"
#include "dialogs/ProxyPage.h"
#include "dialogs/SchedulerPage.h"
#include "dialogs/SecurityPage.h"
#include "dialogs/URLMonitorPage.h"
#include "dialogs/UpDownCtrl.h"
#include "support/QStringPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using B = CAppSettingsBase;
using GeneralOptionPagesTest = OptionsFixture;

// A check box of an options page, reached through the page's accessor.
using CheckOf = std::function<QCheckBox*(COptionsPageBase*)>;
// Turns a page's const accessor into a CheckOf that takes the base page pointer. It casts with
// qobject_cast to P and then calls through the member pointer. The cast yields null when the page
// is not a P, so each table row must pair an accessor with its own page id.
template <typename P> CheckOf Check(QCheckBox* (P::*get)() const)
{
    return [get](COptionsPageBase* page) { return (qobject_cast<P*>(page)->*get)(); };
}
// The security page looks its boxes up by setting field rather than having one accessor per box,
// so the lookup is built from the same member pointer that the row stores.
CheckOf SecurityCheck(int32_t B::*field)
{
    return [field](COptionsPageBase* page) { return qobject_cast<CSecurityPage*>(page)->CheckOf(field); };
}

// One table row: the page to open, how to reach the box on it, and the CAppSettingsBase field it
// maps to. The field is a pointer to member, so the same row can write the fixture's `settings`
// and read dialog->m_settings.
struct CheckCase
{
    OptionsPage page;
    CheckOf check;
    int32_t B::*field;
};

// Every check box of the twelve pages that maps straight to one setting.
const CheckCase kChecks[] = {
    {OptionsPageGeneral, Check(&CGeneralPage::LaunchAtStartupCheck), &B::LaunchAtStartup},
    {OptionsPageGeneral, Check(&CGeneralPage::MinimizeToTrayCheck), &B::MinimizeToTray},
    {OptionsPageGeneral, Check(&CGeneralPage::AnimateTrayIconCheck), &B::AnimateTrayIcon},
    {OptionsPageGeneral, Check(&CGeneralPage::NotifyAllCompleteCheck), &B::NotifyAllComplete},
    {OptionsPageGeneral, Check(&CGeneralPage::NotifyCompleteCheck), &B::NotifyComplete},
    {OptionsPageGeneral, Check(&CGeneralPage::NotifyFailCheck), &B::NotifyFail},
    {OptionsPageGeneral, Check(&CGeneralPage::NotifySchedulerCheck), &B::NotifyScheduler},
    {OptionsPageGeneralMisc, Check(&CGeneralMiscPage::UnicodeImportExportCheck), &B::UnicodeImportExport},
    {OptionsPageGeneralMisc, Check(&CGeneralMiscPage::ConfirmExitCheck), &B::ConfirmExit},
    {OptionsPageGeneralMisc, Check(&CGeneralMiscPage::AutoFillDownloadAddressCheck), &B::AutoFillDownloadAddress},
    {OptionsPageURLMonitor, Check(&CURLMonitorPage::URLMonitorCheck), &B::URLMonitor},
    {OptionsPageURLMonitor, Check(&CURLMonitorPage::AddUndetectedTypeCheck), &B::URLMonitorAddUndetectedType},
    {OptionsPageURLMonitor, Check(&CURLMonitorPage::AddIfShiftKeyPressedCheck), &B::URLMonitorAddIfShiftKeyPressed},
    {OptionsPageURLMonitor, Check(&CURLMonitorPage::IgnoreIfCtrlKeyPressedCheck), &B::URLMonitorIgnoreIfCtrlKeyPressed},
    {OptionsPageURLMonitor, Check(&CURLMonitorPage::KeepOnTopCheck), &B::URLMonitorKeepOnTop},
    {OptionsPageConnection, Check(&CConnectionPage::DoNotUseCacheCheck), &B::DoNotUseCache},
    {OptionsPageConnection, Check(&CConnectionPage::HandleRedirectCheck), &B::HandleRedirectInternally},
    {OptionsPageConnection, Check(&CConnectionPage::AutoRefererCheck), &B::AutoCreateRefererString},
    {OptionsPageProxy, Check(&CProxyPage::UseBypassCheck), &B::UseProxyBypass},
    {OptionsPageSecurity, SecurityCheck(&B::IgnoreRevocation), &B::IgnoreRevocation},
    {OptionsPageSecurity, SecurityCheck(&B::IgnoreUnknownCA), &B::IgnoreUnknownCA},
    {OptionsPageSecurity, SecurityCheck(&B::IgnoreWeakSignature), &B::IgnoreWeakSignature},
    {OptionsPageSecurity, SecurityCheck(&B::IgnoreWrongUsage), &B::IgnoreWrongUsage},
    {OptionsPageSecurity, SecurityCheck(&B::IgnoreCertDateInvalid), &B::IgnoreCertDateInvalid},
    {OptionsPageSecurity, SecurityCheck(&B::IgnoreCertCnInvalid), &B::IgnoreCertCnInvalid},
    {OptionsPageDownloads, Check(&CDownloadsPage::StopOnSectionFailCheck), &B::StopDownloadOnSectionFail},
    {OptionsPageDownloads, Check(&CDownloadsPage::StopIfHtmlCheck), &B::StopIfHtmlContentReturned},
    {OptionsPageDownloadsMisc, Check(&CDownloadsMiscPage::FileTimeFromServerCheck), &B::GetFileDateTimeFromServer},
    {OptionsPageDownloadsMisc, Check(&CDownloadsMiscPage::CheckHistoryCheck), &B::CheckHistory},
    {OptionsPageScheduler, Check(&CSchedulerPage::AutoTurnOnCheck), &B::SchedulerAutoTurnOn},
};

} // namespace

// Runs 30 rows times two seeds, 60 runs in all. A seed of 7 shows that any non-zero value displays
// as checked. One click flips the box, so a seed of 0 saves as 1 and a seed of 7 saves as 0. The 7
// is never written back.
TEST_F(GeneralOptionPagesTest, EveryCheckBoxShowsAnyNonZeroAsCheckedAndStoresOneOrZero)
{
    for (const CheckCase& c : kChecks) {
        for (const int32_t stored : {0, 7}) {
            // The seed is written before Open, so the freshly opened page shows it.
            settings.*c.field = stored;
            Open(c.page);
            QCheckBox* check = c.check(dialog->Page(c.page));
            ASSERT_TRUE(check) << c.page;
            EXPECT_EQ(check->isChecked(), stored != 0) << check->text().toStdString();
            check->click();
            ASSERT_TRUE(Save(c.page));
            // Reads the dialog's copy, not the fixture's seed, which Save leaves as it was.
            EXPECT_EQ(dialog->m_settings.*c.field, stored ? 0 : 1) << c.page << " " << check->text().toStdString();
        }
    }
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

// The box shows the largest list entry at or below the stored size. For example, 150 shows "100"
// and 35 shows "30". A value above every entry shows the top entry: 2000 gives "1000" and 999
// gives "50". Negatives match nothing and show empty text. Pressing OK without touching the box
// still stores the original number, so 150 stays 150.
TEST_F(GeneralOptionPagesTest, HistoryListsShowTheEntryBelowAndStoreOnlyWhatTheUserPicked)
{
    const struct
    {
        int32_t urls;
        int32_t locations;
        const char* urlsShown;
        const char* locationsShown;
    } kCases[] = {{150, 35, "100", "30"}, {2000, 999, "1000", "50"}, {0, 10, "0", "10"}, {-5, -1, "", ""}};
    for (const auto& c : kCases) {
        settings.URLsHistorySize = c.urls;
        settings.DownloadLocationsHistorySize = c.locations;
        Open(OptionsPageGeneral);
        const CGeneralPage* page = Page<CGeneralPage>();
        EXPECT_EQ(Text(page->UrlsHistoryBox()), QString::fromUtf8(c.urlsShown)) << c.urls;
        EXPECT_EQ(Text(page->LocationsHistoryBox()), QString::fromUtf8(c.locationsShown)) << c.locations;
        EXPECT_TRUE(Ok());
        EXPECT_EQ(dialog->m_settings.URLsHistorySize, c.urls) << "a visit keeps a hand-edited size";
        EXPECT_EQ(dialog->m_settings.DownloadLocationsHistorySize, c.locations);
    }

    settings.URLsHistorySize = 150;
    Open(OptionsPageGeneral);
    auto* urls = Page<CGeneralPage>()->UrlsHistoryBox();
    // The URL list has 11 sizes and the locations list has 6.
    EXPECT_EQ(urls->count(), 11);
    EXPECT_EQ(Page<CGeneralPage>()->LocationsHistoryBox()->count(), 6);
    // From "100", Down moves to the next entry, "200". Only this pick replaces the stored 150.
    QTest::keyClick(urls, Qt::Key_Down);
    EXPECT_EQ(urls->currentText(), QStringLiteral("200"));
    EXPECT_TRUE(Ok());
    EXPECT_EQ(dialog->m_settings.URLsHistorySize, 200);
}

// Set Default writes the page defaults straight into m_settings, without Save. MinimizeToTray and
// NotifyScheduler become 1 and the history sizes become 100 and 20, but both do-not-ask flags stay
// at 1. Only Reset clears them, at once and without a confirmation box.
TEST_F(GeneralOptionPagesTest, ResetClearsTheDoNotAskFlagsAtOnceAndDefaultsLeaveThem)
{
    settings.DoNotAskSaveChanges = 1;
    settings.DoNotAskSort = 1;
    settings.MinimizeToTray = 0;
    settings.NotifyScheduler = 0;
    settings.URLsHistorySize = 700;
    settings.DownloadLocationsHistorySize = 50;
    Open(OptionsPageGeneral);
    ClickSetDefault();
    EXPECT_EQ(dialog->m_settings.DoNotAskSaveChanges, 1);
    EXPECT_EQ(dialog->m_settings.DoNotAskSort, 1);
    EXPECT_EQ(dialog->m_settings.MinimizeToTray, 1);
    EXPECT_EQ(dialog->m_settings.NotifyScheduler, 1);
    EXPECT_EQ(Text(Page<CGeneralPage>()->UrlsHistoryBox()), QStringLiteral("100"));
    EXPECT_EQ(Text(Page<CGeneralPage>()->LocationsHistoryBox()), QStringLiteral("20"));
    EXPECT_EQ(dialog->m_settings.URLsHistorySize, 100);
    EXPECT_EQ(dialog->m_settings.DownloadLocationsHistorySize, 20);

    Page<CGeneralPage>()->ResetButton()->click();
    EXPECT_EQ(dialog->m_settings.DoNotAskSaveChanges, 0);
    EXPECT_EQ(dialog->m_settings.DoNotAskSort, 0);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

// Unchecking the monitor leaves every dependent control enabled. The extensions text is stored
// exactly as typed, spaces included. Set Default puts kDefaultUrlMonitorFileExtensions back into
// both the edit and m_settings.
TEST_F(GeneralOptionPagesTest, UrlMonitorKeepsItsControlsEnabledAndRestoresTheExtensions)
{
    // The setting holds newline-separated extensions, and the plain text edit shows them
    // unchanged.
    settings.URLMonitorFileExtensions = QStringLiteral("ZIP\nRAR");
    Open(OptionsPageURLMonitor);
    const CURLMonitorPage* page = Page<CURLMonitorPage>();
    EXPECT_EQ(Text(page->FileExtensionsEdit()), QStringLiteral("ZIP\nRAR"));
    page->URLMonitorCheck()->setChecked(false);
    const QWidget* const controls[] = {page->FileExtensionsEdit(), page->AddUndetectedTypeCheck(),
                                       page->AddIfShiftKeyPressedCheck(), page->IgnoreIfCtrlKeyPressedCheck(),
                                       page->KeepOnTopCheck()};
    for (const QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    SetText(page->FileExtensionsEdit(), QStringLiteral(" 7Z  ISO "));
    ASSERT_TRUE(Save(OptionsPageURLMonitor));
    EXPECT_EQ(dialog->m_settings.URLMonitorFileExtensions, QStringLiteral(" 7Z  ISO ")) << "as typed";
    ClickSetDefault();
    EXPECT_EQ(Text(page->FileExtensionsEdit()), QString::fromLatin1(kDefaultUrlMonitorFileExtensions));
    EXPECT_EQ(dialog->m_settings.URLMonitorFileExtensions.size(), 192);
}

// Each refusal opens the page fresh, changes the user agent and the cache box, and gives one
// numeric edit out-of-range or empty text. Retries accept 1 to 99 and the timeouts 0 to 60000, and
// empty is refused for both. Save then fails with exactly one range message and moves the focus
// control to that edit. The user agent is already stored but DoNotUseCache is not. So Save stores
// the agent, then checks the numbers in turn, then stores the check boxes, and it stops at the
// first refusal.
TEST_F(GeneralOptionPagesTest, ConnectionNumbersAreCheckedInOrderAndKeepWhatWasStoredBefore)
{
    using Edit = QLineEdit* (CConnectionPage::*)() const;
    const Edit retries = &CConnectionPage::RetriesEdit;
    const struct
    {
        Edit edit;
        const char* text;
        const char* message;
    } kRefusals[] = {
        {retries, "0", "请输入一个介于 1 和 99 之间的值"},
        {retries, "", "请输入一个介于 1 和 99 之间的值"},
        {retries, "150", "请输入一个介于 1 和 99 之间的值"},
        {&CConnectionPage::ConnectTimeoutEdit, "60001", "请输入一个介于 0 和 60000 之间的值"},
        {&CConnectionPage::SendTimeoutEdit, "", "请输入一个介于 0 和 60000 之间的值"},
        {&CConnectionPage::ReceiveTimeoutEdit, "99999", "请输入一个介于 0 和 60000 之间的值"},
    };
    for (const auto& r : kRefusals) {
        settings.DoNotUseCache = 0;
        Open(OptionsPageConnection);
        SetText(Page<CConnectionPage>()->UserAgentBox(), QStringLiteral("MyAgent/1.0"));
        Page<CConnectionPage>()->DoNotUseCacheCheck()->setChecked(true);
        QLineEdit* edit = (Page<CConnectionPage>()->*r.edit)();
        SetText(edit, QString::fromUtf8(r.text));
        EXPECT_FALSE(Save(OptionsPageConnection)) << edit->objectName().toStdString() << r.text;
        EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(dialog->Page(OptionsPageConnection)->m_hWndFocusControl, edit);
        EXPECT_EQ(dialog->m_settings.UserAgent, QStringLiteral("MyAgent/1.0")) << "stored before the numbers";
        EXPECT_EQ(dialog->m_settings.DoNotUseCache, 0) << "stored after them";
    }

    // A stored 150 is shown as is, not clamped. Setting retries to 99 and every timeout to the
    // upper bound 60000 shows that both bounds are accepted.
    settings.ConnectRetries = 150; // hand-edited: shown whole, refused on leaving
    Open(OptionsPageConnection);
    EXPECT_EQ(Text(Page<CConnectionPage>()->RetriesEdit()), QStringLiteral("150"));
    const CConnectionPage* page = Page<CConnectionPage>();
    for (QLineEdit* edit : {page->ConnectTimeoutEdit(), page->SendTimeoutEdit(), page->ReceiveTimeoutEdit()})
        SetText(edit, QStringLiteral("60000"));
    SetText(Page<CConnectionPage>()->RetriesEdit(), QStringLiteral("99"));
    ASSERT_TRUE(Save(OptionsPageConnection));
    EXPECT_EQ(dialog->m_settings.ConnectRetries, 99);
    EXPECT_EQ(dialog->m_settings.ConnectTimeout, 60000);
    EXPECT_EQ(dialog->m_settings.ReceiveTimeout, 60000);
}

// The agent list has 8 entries, with a fixed name first and a full browser string last. The box
// text is the stored agent even when it is not in the list.
TEST_F(GeneralOptionPagesTest, UserAgentListAndHttpVersionPrefixSearch)
{
    settings.HTTPVersion = QStringLiteral("HTTP/2");
    Open(OptionsPageConnection);
    auto* agents = Page<CConnectionPage>()->UserAgentBox();
    ASSERT_EQ(agents->count(), 8);
    EXPECT_EQ(agents->itemText(0), QStringLiteral("Vandrel"));
    EXPECT_TRUE(agents->itemText(7).endsWith(QStringLiteral("OPR/38.0.2220.41")));
    EXPECT_EQ(Text(Page<CConnectionPage>()->UserAgentBox()), settings.UserAgent);
    auto* version = Page<CConnectionPage>()->HttpVersionBox();
    // "HTTP/2" begins no entry, so nothing is selected and Save stores an empty string.
    EXPECT_EQ(version->currentIndex(), -1);
    ASSERT_TRUE(Save(OptionsPageConnection));
    EXPECT_EQ(dialog->m_settings.HTTPVersion, QString());

    // The match ignores case, and Save stores the list's spelling, "HTTP/1.0".
    settings.HTTPVersion = QStringLiteral("http/1.0");
    Open(OptionsPageConnection);
    ASSERT_TRUE(Save(OptionsPageConnection));
    EXPECT_EQ(dialog->m_settings.HTTPVersion, QStringLiteral("HTTP/1.0"));

    settings.HTTPVersion = QString(); // an empty prefix begins the first entry
    Open(OptionsPageConnection);
    EXPECT_EQ(Page<CConnectionPage>()->HttpVersionBox()->currentText(), QStringLiteral("HTTP/1.0"));
}

// A stored port of 0 is shown as "0". The bypass edit follows the check box, disabled while
// UseProxyBypass is 0 and enabled after a click.
TEST_F(GeneralOptionPagesTest, ProxyPortsAreNumbersUpTo65535AndSameAsHttpCopiesTheFields)
{
    settings.HttpProxyServer = QStringLiteral("proxy.local");
    settings.HttpProxyPort = 0;
    settings.HttpsProxyServer = QStringLiteral("secure.local");
    settings.HttpsProxyPort = 8443;
    settings.HttpsProxyPassword = QStringLiteral("pw");
    settings.UseProxyBypass = 0;
    Open(OptionsPageProxy);
    EXPECT_EQ(Text(Page<CProxyPage>()->HttpPortEdit()), QStringLiteral("0"));
    EXPECT_EQ(Text(Page<CProxyPage>()->HttpsPortEdit()), QStringLiteral("8443"));
    EXPECT_EQ(Page<CProxyPage>()->HttpPasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Page<CProxyPage>()->BypassEdit()->isEnabled());
    Page<CProxyPage>()->UseBypassCheck()->click();
    EXPECT_TRUE(Page<CProxyPage>()->BypassEdit()->isEnabled());

    // 70000 is above 65535, so Save refuses it, focuses the HTTPS port and leaves the stored 8443
    // in place.
    SetText(Page<CProxyPage>()->HttpsPortEdit(), QStringLiteral("70000"));
    EXPECT_FALSE(Save(OptionsPageProxy));
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("请输入一个介于 0 和 65535 之间的值")});
    EXPECT_EQ(dialog->Page(OptionsPageProxy)->m_hWndFocusControl, Page<CProxyPage>()->HttpsPortEdit());
    EXPECT_EQ(dialog->m_settings.HttpsProxyPort, 8443);

    // The HTTP server and port are blanked first, so copying them makes all four HTTPS edits
    // empty. The copy touches only the controls until Save.
    SetText(Page<CProxyPage>()->HttpServerEdit(), QString());
    SetText(Page<CProxyPage>()->HttpPortEdit(), QString());
    Page<CProxyPage>()->SameAsHttpButton()->click();
    const CProxyPage* page = Page<CProxyPage>();
    for (QLineEdit* edit :
         {page->HttpsServerEdit(), page->HttpsPortEdit(), page->HttpsUserNameEdit(), page->HttpsPasswordEdit()})
        EXPECT_EQ(Text(edit), QString()) << edit->objectName().toStdString();
    EXPECT_EQ(dialog->m_settings.HttpsProxyServer, QStringLiteral("secure.local")) << "only the controls";
    SetText(Page<CProxyPage>()->HttpPortEdit(), QStringLiteral("65535"));
    SetText(Page<CProxyPage>()->BypassEdit(), QStringLiteral(" <local>;*.lan "));
    ASSERT_TRUE(Save(OptionsPageProxy));
    EXPECT_EQ(dialog->m_settings.HttpProxyServer, QString());
    EXPECT_EQ(dialog->m_settings.HttpProxyPort, 65535);
    // An empty port edit saves as 0. The copied empty password replaces the stored "pw".
    EXPECT_EQ(dialog->m_settings.HttpsProxyPort, 0) << "empty is 0";
    EXPECT_EQ(dialog->m_settings.HttpsProxyPassword, QString());
    EXPECT_EQ(dialog->m_settings.UseProxyBypass, 1);
    EXPECT_EQ(dialog->m_settings.ProxyBypass, QStringLiteral(" <local>;*.lan ")) << "as typed";
}

// Clears all six ignore flags, then shows that Set Default followed by OK sets each of them to 1.
TEST_F(GeneralOptionPagesTest, SecurityDefaultsCheckAllSix)
{
    for (int32_t B::*field : {&B::IgnoreRevocation, &B::IgnoreUnknownCA, &B::IgnoreWeakSignature,
                              &B::IgnoreWrongUsage, &B::IgnoreCertDateInvalid, &B::IgnoreCertCnInvalid})
        settings.*field = 0;
    Open(OptionsPageSecurity);
    ClickSetDefault();
    EXPECT_TRUE(Ok());
    for (int32_t B::*field : {&B::IgnoreRevocation, &B::IgnoreUnknownCA, &B::IgnoreWeakSignature,
                              &B::IgnoreWrongUsage, &B::IgnoreCertDateInvalid, &B::IgnoreCertCnInvalid})
        EXPECT_EQ(dialog->m_settings.*field, 1);
}

// Clicks the retries arrows on typed text. A step from a value at a bound stays at 99 or 1. Text
// outside 1 to 99 is first pulled into range and then stepped: "150" down gives 98 and "0" up
// gives 2. Empty text becomes 1.
TEST_F(GeneralOptionPagesTest, TheUpDownStepsWithinItsRangeAndLeavesTypedTextToTheCheck)
{
    Open(OptionsPageConnection);
    QWidget* upDown = Page<CConnectionPage>()->RetriesUpDown();
    ASSERT_TRUE(upDown);
    const QList<QToolButton*> arrows = upDown->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The two tool buttons are told apart by arrow type, so no child order is assumed.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    const struct
    {
        const char* typed;
        QToolButton* arrow;
        const char* after;
    } kSteps[] = {{"98", up, "99"}, {"99", up, "99"}, {"150", down, "98"}, {"1", down, "1"}, {"", up, "1"}, {"0", up, "2"}};
    for (const auto& s : kSteps) {
        SetText(Page<CConnectionPage>()->RetriesEdit(), QString::fromUtf8(s.typed));
        s.arrow->click();
        EXPECT_EQ(Text(Page<CConnectionPage>()->RetriesEdit()), QString::fromUtf8(s.after)) << s.typed;
    }
    auto* edit = Page<CConnectionPage>()->RetriesEdit();
    edit->clear();
    // Digits are never cut to the range while typing, so "123" stays until the range check refuses
    // it. The non-digit "a" is dropped.
    QTest::keyClicks(edit, QStringLiteral("123"));
    EXPECT_EQ(edit->text(), QStringLiteral("123")) << "typing is not cut; the range check refuses it";
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
}
