// The stored placement of the main window on a real X server with a real
// window manager (openbox): the frame exists only once the manager has framed
// the shown window, which no offscreen test can show.
#include "mainframe/core/WindowPlacement.h"
#include "platform/Profile.h"
#include "support/ServerView.h"
#include "support/SessionProgram.h"
#include "support/TestEnvironment.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRect>

#include <xcb/xcb.h>

#include <vector>

namespace {

constexpr int kShowNormal = 1;
// Larger than any screen the session has, as stored on a larger screen.
constexpr WinRect kStoredRect{0, 0, 2600, 1440};

} // namespace

TEST(WindowPlacementSessionTest, APlacementLargerThanTheScreenOpensWithTheFrameAndTitleBarOnTheScreen)
{
    const QString missing = XSession::missingText({u"Xvfb"_qs, u"openbox"_qs, u"xdotool"_qs});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    XSession session;
    ASSERT_TRUE(session.start()) << session.errorText().toStdString();
    const QString root = TestEnvironment::root() + u"/placement-session"_qs;
    SessionProgram program(session, root);

    const QString iniPath = root + u"/config/Orlmark/Vandrel/4.3.ini"_qs;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(iniPath).path()));
    {
        CProfile profile(iniPath);
        const QString section = u"Settings\\WindowPlacement"_qs;
        ASSERT_TRUE(profile.WriteProfileBinary(section, u"MainWindowRect"_qs, WinRectToBytes(kStoredRect)));
        ASSERT_TRUE(profile.WriteProfileInt(section, u"ShowCmd"_qs, kShowNormal));
        ASSERT_TRUE(profile.sync()) << profile.ErrorString().toStdString();
    }

    const ServerView server(session.display());
    ASSERT_TRUE(server.IsConnected());
    QRect workArea;
    ASSERT_TRUE(SessionProgram::waitFor([&] { return !(workArea = server.WorkArea()).isEmpty(); }))
        << "openbox announced no work area";

    ASSERT_TRUE(program.start()) << program.errorText().toStdString();
    QRect frame;
    const bool fits = SessionProgram::waitFor([&] {
        const std::vector<xcb_window_t> windows = program.windows();
        frame = windows.size() == 1 ? server.FrameRect(windows.front()) : QRect();
        return !frame.isEmpty() && workArea.contains(frame);
    });
    ASSERT_FALSE(frame.isEmpty()) << "the main window was never shown framed";
    EXPECT_TRUE(fits) << "the frame " << RectText(frame).toStdString() << " (title bar at " << frame.top()
                      << ") reaches past the work area " << RectText(workArea).toStdString();
    // The stored size is cut to the area, not dropped for the default one.
    EXPECT_EQ(RectText(frame).toStdString(), RectText(workArea).toStdString());
}
