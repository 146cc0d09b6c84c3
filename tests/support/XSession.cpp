/*
 * Starts a private X session in two steps: Xvfb with -displayfd, whose display number is read from
 * its stdout, then openbox in that session's environment. start succeeds only once openbox has set
 * _NET_SUPPORTING_WM_CHECK on the root, which waitForWindowManager polls over a short-lived xcb
 * connection. display() and environment() carry the display only after startServer has read it.
 * The destructor stops openbox and then Xvfb, each with SIGTERM first and SIGKILL when it does not
 * end in time.
 */
#include "support/XSession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;
constexpr int kPollMs = 20;

// A process that never started returns at once; otherwise SIGTERM, up to 5 s of waiting, then
// SIGKILL and up to 5 s more.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStopMs))
        process.kill();
    process.waitForFinished(kStopMs);
}

// openbox marks the root window once it manages the screen.
bool WindowManagerRuns(xcb_connection_t* connection)
{
    // sizeof counts the terminating NUL, hence the minus 1 in the length below.
    static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kCheck - 1, kCheck), nullptr),
        &std::free);
    if (!atom)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The property is a single WINDOW value; it is empty until the manager has set it.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) > 0;
}

} // namespace

XSession::~XSession()
{
    // The manager is stopped before the server it is a client of.
    Stop(m_windowManager);
    Stop(m_server);
}

QString XSession::missingText(const QStringList& programs)
{
    QStringList missing;
    for (const QString& program : programs) {
        // findExecutable searches PATH. Example: for {"Xvfb", "openbox"} with only Xvfb installed
        // the text is "A real X session needs openbox, not installed".
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing.append(program);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("A real X session needs %1, not installed").arg(missing.join(QStringLiteral(", ")));
}

QProcessEnvironment XSession::environment(QProcessEnvironment base) const
{
    // Without WAYLAND_DISPLAY and with QT_QPA_PLATFORM set to xcb, a Qt child talks to this X
    // server and not to a Wayland session of the test's own.
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.insert(QStringLiteral("DISPLAY"), m_display);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return base;
}

bool XSession::start()
{
    if (!startServer())
        return false;
    m_windowManager.setProcessEnvironment(environment());
    // openbox's output is thrown away.
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    // --sm-disable keeps openbox from looking for a session manager.
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(kStartMs)) {
        m_errorText = QStringLiteral("openbox did not start: ") + m_windowManager.errorString();
        return false;
    }
    // waitForStarted only says that openbox was launched; whether it took the screen is checked
    // separately.
    return waitForWindowManager();
}

// -displayfd: the server takes the first free display and writes its number.
bool XSession::startServer()
{
    // stderr is thrown away, while stdout stays readable: -displayfd 1 makes Xvfb write the number
    // to descriptor 1.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // Screen 0 gets the given size at depth 24, for example "1280x1024x24", and -nolisten tcp
    // leaves only the local socket.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"),
                                            QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QDeadlineTimer deadline(kStartMs);
    // Reads until a whole line has arrived; waitForReadyRead returns false on timeout or when Xvfb
    // ends, which also stops the loop.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    // An empty line means Xvfb ended or the 10 s passed before a number arrived.
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty()) {
        m_errorText = QStringLiteral("Xvfb did not report a display: ") + m_server.errorString();
        return false;
    }
    // For example "0" becomes ":0".
    m_display = u':' + QString::fromLatin1(number);
    return true;
}

bool XSession::waitForWindowManager()
{
    const QByteArray display = m_display.toLatin1();
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    QDeadlineTimer deadline(kStartMs);
    bool runs = false;
    // The loop stops at a connection error, once the manager is seen or at the deadline; runs
    // keeps the last answer and stays false after a connection error.
    while (!xcb_connection_has_error(connection) && !(runs = WindowManagerRuns(connection)) && !deadline.hasExpired())
        QThread::msleep(kPollMs);
    xcb_disconnect(connection);
    if (!runs)
        m_errorText = QStringLiteral("openbox did not take the screen of ") + m_display;
    return runs;
}
