// The options dialog of the program itself on a real X server with a real
// window manager (openbox): what is confirmed is in the settings file before
// anything else happens, and the dialog opens on the screen, framed, at twice
// the scale too.
#include "support/ProfileFixture.h"
#include "support/ServerView.h"
#include "support/SessionProgram.h"
#include "support/TestEnvironment.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Tools, then Options: the dialog opens on its general page.
const QStringList kOpenOptions = {u"alt+t"_qs, u"o"_qs};
// The largest miss of a centre, in screen pixels: a centre at twice the scale
// lands on an even pixel.
constexpr int kCentreSlack = 2;

class OptionsSessionTest : public testing::Test
{
protected:
    void Start(XSession& session, const QString& name)
    {
        const QString missing = XSession::missingText({u"Xvfb"_qs, u"openbox"_qs, u"xdotool"_qs});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session.start()) << session.errorText().toStdString();
        m_root = TestEnvironment::root() + u'/' + name;
        m_program = std::make_unique<SessionProgram>(session, m_root);
    }

    QString IniPath() const { return m_root + u"/config/Orlmark/Vandrel/4.3.ini"_qs; }

    // Starts the program and waits for its main window with the focus.
    xcb_window_t StartProgram()
    {
        xcb_window_t main = XCB_NONE;
        if (!m_program->start())
            return main;
        SessionProgram::waitFor([&] {
            const std::vector<xcb_window_t> windows = m_program->windows();
            main = windows.size() == 1 && m_program->focus() == windows.front() ? windows.front() : XCB_NONE;
            return main != XCB_NONE;
        });
        return main;
    }

    // Opens the options dialog from the main window; its window, or none.
    xcb_window_t OpenOptions(xcb_window_t main)
    {
        m_program->keys(kOpenOptions);
        xcb_window_t options = XCB_NONE;
        SessionProgram::waitFor([&] {
            const xcb_window_t focus = m_program->focus();
            const std::vector<xcb_window_t> windows = m_program->windows();
            options = focus != main && std::find(windows.begin(), windows.end(), focus) != windows.end() ? focus
                                                                                                       : XCB_NONE;
            return options != XCB_NONE;
        });
        return options;
    }

    QString m_root;
    std::unique_ptr<SessionProgram> m_program;
};

bool IniHolds(const QString& path, const QByteArray& line)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains('\n' + line + '\n');
}

} // namespace

// OK writes the settings file at once: a program killed right after has lost
// nothing, and the next start runs with the new value (its orderly exit writes
// back what it loaded).
TEST_F(OptionsSessionTest, OptionsConfirmedWithOkSurviveAKill)
{
    XSession session;
    Start(session, u"options-kill-session"_qs);
    if (IsSkipped() || HasFatalFailure())
        return;
    const xcb_window_t main = StartProgram();
    ASSERT_NE(main, XCB_NONE) << "the main window never got the focus";
    const xcb_window_t options = OpenOptions(main);
    ASSERT_NE(options, XCB_NONE) << "the options dialog did not come up";

    // The number of URLs kept: from 100 to 200, then OK.
    m_program->keys({u"alt+u"_qs, u"Down"_qs, u"Return"_qs});
    const QByteArray changed = "URLsHistorySize=200";
    EXPECT_TRUE(SessionProgram::waitFor([&] { return IniHolds(IniPath(), changed); }))
        << "OK left the settings file without the new value";
    EXPECT_EQ(FileMode(IniPath()), 0600);
    m_program->kill();
    EXPECT_TRUE(IniHolds(IniPath(), changed));

    ASSERT_NE(StartProgram(), XCB_NONE) << "no main window after the kill";
    EXPECT_TRUE(m_program->stop());
    EXPECT_TRUE(IniHolds(IniPath(), changed)) << "the start after the kill did not load the new value";
}

// At twice the scale on a 1600 x 1000 screen the dialog, page and buttons
// included, lies with its frame inside the work area, centred on the main window.
TEST_F(OptionsSessionTest, AtTwiceTheScaleTheDialogOpensCentredOnItsOwnerInsideTheWorkArea)
{
    XSession session(QSize(1600, 1000));
    Start(session, u"options-placement-session"_qs);
    if (IsSkipped() || HasFatalFailure())
        return;
    m_program->setEnvironment(u"QT_SCALE_FACTOR"_qs, u"2"_qs);
    const ServerView server(session.display());
    ASSERT_TRUE(server.IsConnected());
    QRect workArea;
    ASSERT_TRUE(SessionProgram::waitFor([&] { return !(workArea = server.WorkArea()).isEmpty(); }))
        << "openbox announced no work area";

    const xcb_window_t main = StartProgram();
    ASSERT_NE(main, XCB_NONE) << "the main window never got the focus";
    const xcb_window_t options = OpenOptions(main);
    ASSERT_NE(options, XCB_NONE) << "the options dialog did not come up";

    QRect owner;
    QRect frame;
    const auto centreMiss = [&] {
        const QPoint miss = frame.center() - owner.center();
        return std::max(std::abs(miss.x()), std::abs(miss.y()));
    };
    const bool placed = SessionProgram::waitFor([&] {
        owner = server.FrameRect(main);
        frame = server.FrameRect(options);
        return !frame.isEmpty() && workArea.contains(frame) && centreMiss() <= kCentreSlack;
    });
    ASSERT_FALSE(frame.isEmpty()) << "the options dialog was never shown framed";
    EXPECT_TRUE(placed) << "the dialog's frame " << RectText(frame).toStdString() << " in the work area "
                        << RectText(workArea).toStdString() << " over the main window "
                        << RectText(owner).toStdString();
    EXPECT_TRUE(workArea.contains(frame));
    EXPECT_LE(centreMiss(), kCentreSlack);
    m_program->keys({u"Escape"_qs});
    EXPECT_TRUE(m_program->stop());
}
