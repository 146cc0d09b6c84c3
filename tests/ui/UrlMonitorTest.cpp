/*
 * Tests the clipboard URL monitor at two levels. UrlMonitorRuleTest calls CUrlMonitor's static
 * text rule and its echo check directly. UrlMonitorFrameTest creates a main frame with monitoring
 * on, puts text on the system clipboard and counts the add-download dialogs that become visible.
 * Both replace the steady clock with g_steadyNow, which the tests advance by hand so time gaps are
 * exact, and both fixture destructors restore the clock source.
 */
#include "UiFixture.h"

#include "app/VandrelCore.h"
#include "dialogs/AddDownloadDialog.h"
#include "dialogs/AddDownloadGeneralPage.h"
#include "engine/SteadyClock.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandTable.h"
#include "mainframe/MainFrame.h"
#include "mainframe/UrlMonitor.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>

#include <optional>

namespace {

// Counts in nanoseconds: 300'000'000 is the 0.3 s that still counts as an echo, and 2'000'000'000
// is the 2 s that a test here calls "2 s later".
std::atomic<int64_t> g_steadyNow{1'000'000'000'000};

class UrlMonitorRuleTest : public UiFixture
{
protected:
    ~UrlMonitorRuleTest() override { CSteadyClock::SetSourceForTest(nullptr); }

    static std::optional<QString> Take(const QString& text, bool shift = false)
    {
        // Reads the live application settings, so each SettingStore in a test takes effect on the
        // next call.
        return CUrlMonitor::TextToTake(AppCore().m_settings, text, shift);
    }
};

TEST_F(UrlMonitorRuleTest, HttpUrlsOfListedExtensionsAreTakenAsSubstringsIgnoringCase)
{
    CAppSettings& settings = AppCore().m_settings;
    // Precondition: the default extension list contains " ZIP", which several cases below rely on.
    ASSERT_TRUE(settings.GetString(&CAppSettingsBase::URLMonitorFileExtensions).contains(QStringLiteral(" ZIP")));
    SettingStore(settings.URLMonitorAddUndetectedType, 0);
    SettingStore(settings.URLMonitorAddIfShiftKeyPressed, 1);
    struct Case
    {
        const char* text;
        bool shift;
        std::optional<QString> taken;
    };
    // Taken: http and https in any case, when some listed extension contains the text's extension
    // as a substring, ignoring case (so "ip" and "Z" match " ZIP"); the result is trimmed.
    // Refused: other schemes, bare names, empty text, unlisted or missing extensions. With Shift,
    // anything is taken exactly as copied.
    const Case cases[] = {
        {"https://h/dl/file.zip?id=7", false, QStringLiteral("https://h/dl/file.zip?id=7")},
        {"http://h/a.ip", false, QStringLiteral("http://h/a.ip")}, // "ip" is inside "ZIP"
        {"http://h/a.Z", false, QStringLiteral("http://h/a.Z")},
        {"HTTP://h/a.Mp3", false, QStringLiteral("HTTP://h/a.Mp3")},
        {"  http://h/a.zip\r\n", false, QStringLiteral("http://h/a.zip")}, // trimmed, and handed on so
        {"http://h/a.xyz", false, std::nullopt},
        {"http://h/dl/", false, std::nullopt},
        {"http://h/dl/readme", false, std::nullopt},
        {"http://h/dl/readme.", false, std::nullopt},
        {"ftp://h/a.zip", false, std::nullopt},
        {"file:///tmp/a.zip", false, std::nullopt},
        {"a.zip", false, std::nullopt},
        {"", false, std::nullopt},
        {"ftp://h/a.zip", true, QStringLiteral("ftp://h/a.zip")},
        {"hello world\n", true, QStringLiteral("hello world\n")}, // Shift: exactly as copied
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(QString::fromUtf8(c.text), c.shift), c.taken) << c.text << " shift " << c.shift;

    // Once the Shift setting is off, holding Shift no longer lets a non-http text through.
    SettingStore(settings.URLMonitorAddIfShiftKeyPressed, 0);
    EXPECT_EQ(Take(QStringLiteral("ftp://h/a.zip"), true), std::nullopt);
}

TEST_F(UrlMonitorRuleTest, NamesWithoutAnExtensionAreTakenOnlyWhenUndetectedTypesAreWanted)
{
    SettingStore(AppCore().m_settings.URLMonitorAddUndetectedType, 1);
    // A trailing slash, no extension, an empty one after the dot, or a bare host all count as
    // undetected types.
    for (const char* text : {"http://h/dl/", "http://h/dl/readme", "http://h/dl/readme.", "https://h"})
        EXPECT_EQ(Take(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
    EXPECT_EQ(Take(QStringLiteral("http://h/a.xyz")), std::nullopt) << "an unlisted extension never";
}

TEST_F(UrlMonitorRuleTest, TheSameTextAgainWithinHalfASecondIsAnEcho)
{
    CSteadyClock::SetSourceForTest([] { return g_steadyNow.load(); });
    CUrlMonitor monitor;
    const QString url = QStringLiteral("http://h/a.zip");
    // Worked trace: the first sighting is not an echo; the same text 0.3 s later is; "b" in
    // between is not, and it becomes the text compared next, so url after it is not an echo
    // either; url again 2 s later is a new copy.
    EXPECT_FALSE(monitor.IsEcho(url));
    g_steadyNow += 300'000'000;
    EXPECT_TRUE(monitor.IsEcho(url)) << "a clipboard manager taking the copy over";
    EXPECT_FALSE(monitor.IsEcho(QStringLiteral("http://h/b.zip")));
    EXPECT_FALSE(monitor.IsEcho(url)) << "another text came between";
    g_steadyNow += 2'000'000'000;
    EXPECT_FALSE(monitor.IsEcho(url)) << "copied again by the user";
}

class UrlMonitorFrameTest : public UiFixture
{
protected:
    UrlMonitorFrameTest()
    {
        // Monitoring is switched on before the frame is created, and foregroundIsOurs is false so
        // copies look as if they were made in another program.
        SettingStore(AppCore().m_settings.URLMonitor, 1);
        CSteadyClock::SetSourceForTest([] { return g_steadyNow.load(); });
        foregroundIsOurs = false;
        frame = new CMainFrame;
        frame->Create();
    }

    ~UrlMonitorFrameTest() override
    {
        delete frame;
        CSteadyClock::SetSourceForTest(nullptr);
    }

    // A copy in another program, a while after the one before.
    static void Copy(const QString& text)
    {
        // The 2 s step keeps every copy outside the echo window of the one before it.
        g_steadyNow += 2'000'000'000;
        QGuiApplication::clipboard()->setText(text);
    }

    QList<CAddDownloadDialog*> AddDialogs() const
    {
        QList<CAddDownloadDialog*> open;
        // findChildren also returns dialogs that have been hidden, so only visible ones are
        // counted as open.
        for (CAddDownloadDialog* dialog : frame->findChildren<CAddDownloadDialog*>()) {
            if (dialog->isVisible())
                open.append(dialog);
        }
        return open;
    }

    static QString UrlText(const CAddDownloadDialog* dialog)
    {
        return dialog->m_pAddGeneralPage->UrlBox()->currentText();
    }

    CMainFrame* frame;
};

TEST_F(UrlMonitorFrameTest, AQualifyingCopyOpensOneTopLevelAddDialogWithTheTextUnchanged)
{
    SettingStore(AppCore().m_settings.URLMonitorKeepOnTop, 1);
    // Applying the settings three times before a single copy checks that repeated applies do not
    // make one copy open several dialogs.
    for (int i = 0; i < 3; ++i)
        frame->ApplySettings(); // as three options OKs do
    Copy(QStringLiteral("https://127.0.0.1:9/dl/file.zip?id=7"));
    ASSERT_EQ(AddDialogs().size(), 1);
    const CAddDownloadDialog* first = AddDialogs()[0];
    EXPECT_TRUE(first->isWindow());
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(UrlText(first), QStringLiteral("https://127.0.0.1:9/dl/file.zip?id=7"));

    // KeepOnTop is read when each dialog opens: the first has the stay-on-top flag, the second,
    // opened after the setting is turned off, does not.
    SettingStore(AppCore().m_settings.URLMonitorKeepOnTop, 0);
    Copy(QStringLiteral("https://127.0.0.1:9/dl/file.zip?id=7")); // the same, 2 s later
    ASSERT_EQ(AddDialogs().size(), 2);
    const CAddDownloadDialog* second = AddDialogs()[1];
    EXPECT_FALSE(second->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The second dialog must open at the expected offset of (3, 23) from the first rather than
    // exactly on top of it.
    EXPECT_EQ(second->pos() - first->pos(), QPoint(3, 23));
    // An unlisted extension opens nothing, so the count stays at 2.
    Copy(QStringLiteral("http://127.0.0.1:9/a.xyz"));
    EXPECT_EQ(AddDialogs().size(), 2);
}

TEST_F(UrlMonitorFrameTest, AClipboardManagersEchoOfACopyOpensNoSecondDialog)
{
    // The copy ends in a newline and the text 0.1 s later does not; both trim to the same URL, so
    // the second counts as an echo and no second dialog opens.
    Copy(QStringLiteral("http://127.0.0.1:9/a.zip\n"));
    g_steadyNow += 100'000'000;
    QGuiApplication::clipboard()->setText(QStringLiteral("http://127.0.0.1:9/a.zip"));
    ASSERT_EQ(AddDialogs().size(), 1);
    EXPECT_EQ(UrlText(AddDialogs()[0]), QStringLiteral("http://127.0.0.1:9/a.zip")) << "trimmed";
}

TEST_F(UrlMonitorFrameTest, OwnCopiesAndCopiesWithCtrlHeldAreIgnored)
{
    SettingStore(AppCore().m_settings.URLMonitorIgnoreIfCtrlKeyPressed, 1);
    SettingStore(AppCore().m_settings.URLMonitorAddIfShiftKeyPressed, 1);
    // A copy made while the program itself is in the foreground is ignored.
    foregroundIsOurs = true;
    Copy(QStringLiteral("http://127.0.0.1:9/own.zip"));
    foregroundIsOurs = false;
    // With the Ctrl rule on, Ctrl wins even though Shift is held too.
    modifiers = Qt::ControlModifier | Qt::ShiftModifier;
    Copy(QStringLiteral("http://127.0.0.1:9/ctrl.zip"));
    EXPECT_TRUE(AddDialogs().isEmpty());
    // Shift alone takes plain text as copied, since AddIfShiftKeyPressed is on.
    modifiers = Qt::ShiftModifier;
    Copy(QStringLiteral("hello world"));
    ASSERT_EQ(AddDialogs().size(), 1);
    EXPECT_EQ(UrlText(AddDialogs()[0]), QStringLiteral("hello world"));
}

TEST_F(UrlMonitorFrameTest, TheCommandSwitchesTheMonitorAndItsCheckMarks)
{
    QAction* trayItem = CCommandTable::FindAction(frame->TrayMenu(), ID_URL_MONITOR);
    ASSERT_TRUE(trayItem);
    // UpdateAll refreshes the check marks from the settings; the tray item starts checked because
    // monitoring was switched on before the frame was created.
    frame->Commands().UpdateAll();
    EXPECT_TRUE(trayItem->isChecked());
    ASSERT_TRUE(frame->Commands().Dispatch(ID_URL_MONITOR));
    frame->Commands().UpdateAll();
    EXPECT_FALSE(trayItem->isChecked());
    EXPECT_EQ(SettingLoad(AppCore().m_settings.URLMonitor), 0);
    Copy(QStringLiteral("http://127.0.0.1:9/off.zip"));
    EXPECT_TRUE(AddDialogs().isEmpty());
    // Dispatching the command again turns monitoring back on, so the next qualifying copy opens a
    // dialog.
    ASSERT_TRUE(frame->Commands().Dispatch(ID_URL_MONITOR));
    Copy(QStringLiteral("http://127.0.0.1:9/on.zip"));
    EXPECT_EQ(AddDialogs().size(), 1);
}

} // namespace
