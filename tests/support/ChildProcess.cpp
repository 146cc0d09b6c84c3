/*
 * Runs child processes with posix_spawnp. start builds argv and the environment as byte arrays
 * that stay alive through the spawn, sends stdin from /dev/null and stdout and stderr to one file,
 * and records the pid. The wait methods poll every 10 ms through reap, which collects the status
 * with waitpid and sets m_pid to -1 once the child is gone. A m_pid of -1 means no child, so
 * signal and stop then do nothing.
 */
#include "support/ChildProcess.h"

#include "support/LoopbackSocket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kPollMs = 10;

} // namespace

ChildProcess::~ChildProcess()
{
    stop(2000);
}

bool ChildProcess::start(const QString& program, const QStringList& arguments, const QString& outputFile,
                         const QString& workingDirectory, const QStringList& environment)
{
    std::vector<QByteArray> variables;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        // The name keeps its '=', so "PATH=" matches only PATH and not a longer name that starts
        // the same. An entry with no '=' gets an empty name, which every given entry starts with,
        // so it is dropped whenever environment is non-empty.
        const QByteArray name = variable.left(variable.indexOf('=') + 1);
        const bool replaced = std::any_of(environment.cbegin(), environment.cend(), [&](const QString& given) {
            return given.toLocal8Bit().startsWith(name);
        });
        if (!replaced)
            variables.push_back(variable);
    }
    // The given entries come after the kept ones, replacing the dropped ones.
    for (const QString& given : environment)
        variables.push_back(given.toLocal8Bit());
    // These point into variables, which is not changed from here on, so the pointers stay valid
    // through posix_spawnp.
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    const QByteArray output = outputFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(outputFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Created 0600 and opened for append. Duplicating stdout onto stderr makes both share one
    // descriptor and offset.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    // No spawn attributes are passed, and posix_spawnp searches PATH for argv[0]. On failure m_pid
    // is reset so that later calls see no child.
    const int result = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        m_pid = -1;
    return result == 0;
}

bool ChildProcess::reap(int options)
{
    if (m_pid <= 0)
        return true;
    // With WNOHANG, waitpid returns 0 while the child runs, so reap returns false only for a child
    // that is still alive.
    if (::waitpid(m_pid, &m_status, options) == m_pid) {
        m_pid = -1;
        return true;
    }
    return false;
}

bool ChildProcess::isRunning()
{
    return !reap(WNOHANG);
}

bool ChildProcess::waitUntilAccepting(quint16 port, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The sleep between the accept probe and the second isRunning gives a child that failed to
    // bind time to exit, so another process listening on the port does not count.
    while (timer.elapsed() < milliseconds && isRunning()) {
        const bool accepts = LoopbackAccepts(port);
        QThread::msleep(kPollMs);
        if (accepts)
            return isRunning();
    }
    return false;
}

bool ChildProcess::waitForExit(int milliseconds, int* exitCode)
{
    QElapsedTimer timer;
    timer.start();
    while (isRunning()) {
        if (timer.elapsed() >= milliseconds)
            return false;
        QThread::msleep(kPollMs);
    }
    if (exitCode)
        *exitCode = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    return true;
}

void ChildProcess::signal(int number)
{
    if (m_pid > 0)
        ::kill(m_pid, number);
}

void ChildProcess::stop(int milliseconds)
{
    if (m_pid <= 0)
        return;
    signal(SIGTERM);
    // SIGKILL is followed by a blocking reap so that no zombie is left.
    if (!waitForExit(milliseconds)) {
        signal(SIGKILL);
        reap(0);
    }
}

bool ChildProcess::run(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                       int milliseconds)
{
    ChildProcess child;
    int exitCode = -1;
    if (!child.start(program, arguments, {}, workingDirectory))
        return false;
    if (!child.waitForExit(milliseconds, &exitCode)) {
        // With a zero limit, stop sends SIGTERM and then SIGKILL at once unless the child has
        // already ended.
        child.stop(0);
        return false;
    }
    return exitCode == 0;
}
