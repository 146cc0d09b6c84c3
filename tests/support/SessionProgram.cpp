/*
 * Runs the application binary that sits beside the test executable as a child QProcess, with
 * folders of its own under a root and the XSession's display, and drives it from outside through
 * xdotool. start makes the folders and builds the environment, then launches the binary. stop
 * sends SIGTERM and kill sends SIGKILL; both wait for the end, and the destructor kills a program
 * still running. run, and the xdotool helpers built on it, each start a short helper process and
 * block until it ends or kWaitMs passes.
 */
#include "support/SessionProgram.h"

#include "support/PollUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>

namespace {

// The pause between typed characters, in milliseconds, handed to xdotool type.
constexpr int kTypeDelayMs = 20;

} // namespace

SessionProgram::SessionProgram(const XSession& session, const QString& root) : m_session(session), m_root(root) {}

SessionProgram::~SessionProgram()
{
    // A program that never started or has already ended needs no kill.
    if (m_program.state() == QProcess::NotRunning)
        return;
    m_program.kill();
    m_program.waitForFinished(kWaitMs);
}

bool SessionProgram::start(const QStringList& arguments)
{
    // mkpath also succeeds for folders that already exist, so a second start reuses the folders
    // and whatever the first run left in them.
    for (const char* folder : {"/home", "/config", "/data", "/runtime"}) {
        if (!QDir().mkpath(m_root + QLatin1String(folder))) {
            m_errorText = QStringLiteral("cannot make ") + m_root + QLatin1String(folder);
            return false;
        }
    }
    // The runtime folder is made accessible to its owner only, as XDG_RUNTIME_DIR requires.
    QFile::setPermissions(m_root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    // Inserted after the XDG variables, so a variable given to setEnvironment replaces any of
    // them.
    environment.insert(m_environment);
    // The session's changes come last: DISPLAY is set, the xcb platform is chosen and
    // WAYLAND_DISPLAY is dropped.
    m_program.setProcessEnvironment(m_session.environment(environment));
    // The program's stderr goes straight to the test's stderr; its stdout stays inside the
    // QProcess.
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vandrel"), arguments);
    if (!m_program.waitForStarted(kWaitMs)) {
        m_errorText = m_program.errorString();
        return false;
    }
    return true;
}

bool SessionProgram::stop()
{
    // SIGTERM lets the program's own shutdown run; a program that has already ended is judged only
    // by how it ended.
    if (m_program.state() != QProcess::NotRunning)
        ::kill(pid_t(m_program.processId()), SIGTERM);
    return waitForExit();
}

void SessionProgram::kill()
{
    m_program.kill();
    m_program.waitForFinished(kWaitMs);
}

bool SessionProgram::waitForExit(int milliseconds)
{
    // A timeout returns false while the program still runs; a program that has already ended is
    // judged by its last exit.
    if (m_program.state() != QProcess::NotRunning && !m_program.waitForFinished(milliseconds))
        return false;
    // A death by signal counts as a crash exit, so after kill() this is false.
    return m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
}

QString SessionProgram::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    // Helpers get only the session's display settings, not the program's folders.
    process.setProcessEnvironment(m_session.environment());
    process.start(program, arguments);
    process.waitForFinished(kWaitMs);
    // Only stdout is returned, trimmed; after a timeout it holds whatever had been printed by
    // then.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void SessionProgram::keys(const QStringList& keys) const
{
    // --clearmodifiers keeps modifiers that happen to be held from changing the keys sent.
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
}

void SessionProgram::type(const QString& text) const
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(kTypeDelayMs), text});
}

std::vector<xcb_window_t> SessionProgram::windows() const
{
    std::vector<xcb_window_t> found;
    // xdotool prints one decimal window id per line.
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(m_program.processId())});
    for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts))
        found.push_back(id.toUInt());
    return found;
}

xcb_window_t SessionProgram::focus() const
{
    // When xdotool prints nothing, the result is 0.
    return xdotool({QStringLiteral("getwindowfocus")}).toUInt();
}

bool SessionProgram::waitFor(const std::function<bool()>& condition)
{
    // The limit is the same kWaitMs used by the other waits of this class.
    return PollUntil(condition, kWaitMs);
}
