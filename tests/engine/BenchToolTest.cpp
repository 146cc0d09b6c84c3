// The command-line tool's options as people type them: what it refuses, and
// runs that reach a server only through the access type, the proxy and the
// credentials the options give.
#include "support/ChildProcess.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Upper bound, in milliseconds, on one tool run before the wait counts as failed.
constexpr int kRunLimitMs = 60000;
// Exit codes the runs are checked against: 0 finished, 1 ended in another state such as
// PrepairingFailed, 2 arguments refused.
constexpr int kExitDone = 0;
constexpr int kExitOtherState = 1;
constexpr int kExitUsage = 2;

const QByteArray kUser = "alice";
// '@', a space and '%' in the password, so the runs succeed only if it reaches nginx unchanged.
const QByteArray kPassword = "p@ss w%rd";
// Large enough to need a real transfer; the saved file is compared with it byte for byte.
const QByteArray kBody(100000, 'b');

QString benchTool()
{
    return QCoreApplication::applicationDirPath() + u"/bench/vandrel-bench"_qs;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so the comparison fails instead of the test
    // stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ToolRun
{
    int exitCode = -1;
    QByteArray output; // standard output and error
    QJsonObject report; // the JSON line, when there is one
};

ToolRun runTool(const QStringList& arguments)
{
    // The log's folder goes away when runTool returns, after the log has been read.
    QTemporaryDir logs;
    const QString log = logs.filePath(u"tool.log"_qs);
    ToolRun run;
    ChildProcess tool;
    // EXPECT rather than ASSERT, so a failed start still returns a run whose exit code stays -1.
    EXPECT_TRUE(tool.start(benchTool(), arguments, log));
    EXPECT_TRUE(tool.waitForExit(kRunLimitMs, &run.exitCode));
    run.output = readAll(log);
    // The report is the last line after trailing whitespace is trimmed. When that line is not a
    // JSON object, report stays empty and any state read from it is an empty string.
    run.report = QJsonDocument::fromJson(run.output.trimmed().split('\n').last()).object();
    return run;
}

class BenchToolTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One nginx serves the whole suite; /private/ answers only to kUser and kPassword over
        // basic authentication.
        s_nginx = new NginxServer;
        s_nginx->addLocation(NginxServer::basicAuthLocation(u"/private/"_qs, kUser, kPassword));
        ASSERT_TRUE(s_nginx->start()) << s_nginx->errorText().toStdString();
        s_nginx->putFile(u"private/f.bin"_qs, kBody);
    }
    static void TearDownTestSuite()
    {
        delete s_nginx;
        s_nginx = nullptr;
    }

    QTemporaryDir folder;
    static inline NginxServer* s_nginx = nullptr;
};

} // namespace

// Every case must exit with the usage code and name its reason. "Proxy" shows the access type is
// matched case by case, and the last case leaves out FOLDER.
TEST_F(BenchToolTest, RefusesOptionsItCannotUse)
{
    const QString url = u"http://127.0.0.1:9/f"_qs;
    const struct
    {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{u"--access-type"_qs, u"socks"_qs, url, folder.path()},
         "--access-type takes preconfig, direct, proxy, not \"socks\""},
        {{u"--access-type"_qs, u"Proxy"_qs, url, folder.path()},
         "--access-type takes preconfig, direct, proxy, not \"Proxy\""},
        {{url, folder.path(), u"--access-type"_qs}, "--access-type needs a value"},
        {{url, folder.path(), u"--user"_qs}, "--user needs a value"},
        {{url, folder.path(), u"--password"_qs}, "--password needs a value"},
        {{u"--proxy"_qs, u"127.0.0.1:3128"_qs, url, folder.path()}, "unknown option --proxy"},
        {{u"--set"_qs, u"HttpProxyPort=70000"_qs, url, folder.path()},
         "HttpProxyPort cannot take the value \"70000\""},
        {{u"--user"_qs, u"u"_qs, url}, "URL and FOLDER are needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, kExitUsage);
        EXPECT_TRUE(run.output.contains(c.reason)) << run.output.constData();
    }
}

// The proxy settings through --set, the access type and the credentials through
// their options: a proxy that wants its own credentials and then the server's,
// and a direct run past that proxy to nginx, which wants the server's.
TEST_F(BenchToolTest, RunsThroughTheAccessTypeTheProxyAndTheCredentialsGiven)
{
    // The proxy first demands "proxy-user"/"proxy-pw" and then the server's credentials before it
    // answers 200 with kBody.
    FaultServer proxy(FaultServer::requireAuth(
        FaultServer::AuthScheme::Basic, true, "proxy-user", "proxy-pw",
        FaultServer::requireAuth(FaultServer::AuthScheme::Basic, false, kUser, kPassword,
                                 [](const FaultServer::Request&) { return FaultServer::answer(200, {}, kBody); })));
    // The proxy is configured only through --set settings, with its port taken from the running
    // FaultServer.
    const QStringList proxySettings = {
        u"--set"_qs, u"HttpProxyServer=127.0.0.1"_qs, u"--set"_qs, u"HttpProxyPort=%1"_qs.arg(proxy.port()),
        u"--set"_qs, u"HttpProxyUserName=proxy-user"_qs, u"--set"_qs, u"HttpProxyPassword=proxy-pw"_qs,
    };
    const QStringList credentials = {u"--user"_qs, QString::fromLatin1(kUser), u"--password"_qs,
                                     QString::fromLatin1(kPassword)};
    const QString origin = s_nginx->url(u"/private/f.bin"_qs);
    // The proxy settings are given in every case, so only the access type decides whether the
    // proxy is used. The direct run without credentials gets nginx's 401.
    const struct
    {
        const char* name;
        QStringList options;
        int exitCode;
        const char* state;
        bool throughProxy;
    } cases[] = {
        {"proxy", QStringList{u"--access-type"_qs, u"proxy"_qs} + proxySettings + credentials, kExitDone,
         "Completed", true},
        {"direct", QStringList{u"--access-type"_qs, u"direct"_qs} + proxySettings + credentials, kExitDone,
         "Completed", false},
        {"direct without credentials", QStringList{u"--access-type"_qs, u"direct"_qs} + proxySettings,
         kExitOtherState, "PrepairingFailed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir into;
        // Only requests added during this run count, since the proxy lives across all cases.
        const qsizetype before = proxy.requests().size();
        const ToolRun run = runTool(c.options + QStringList{origin, into.path()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.constData();
        EXPECT_EQ(run.report.value(u"state"_qs).toString(), QString::fromLatin1(c.state));
        EXPECT_EQ(proxy.requests().size() > before, c.throughProxy);
        // A finished run saves the file under its URL's last segment; a failed one must report the
        // 401.
        if (c.exitCode == kExitDone)
            EXPECT_TRUE(readAll(into.filePath(u"f.bin"_qs)) == kBody);
        else
            EXPECT_TRUE(run.report.value(u"error"_qs).toString().contains(u"401"_qs)) << run.output.constData();
    }
    // Every request the proxy saw names the full origin URL as its target, as requests sent
    // through a proxy do.
    for (const FaultServer::Request& request : proxy.requests())
        EXPECT_EQ(request.target, origin.toLatin1());
}
