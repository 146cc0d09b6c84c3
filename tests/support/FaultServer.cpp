/*
 * Runs a scripted HTTP/1.1 test server on a loopback port: the constructor binds and listens, then
 * an accept thread hands each connection to its own serve thread. A serve thread reads request
 * heads one after another and records each in m_requests under m_requestsMutex. It then plays the
 * Script the responder returns through run, which sends, waits, stalls, closes, resets or relays
 * to another port. Every blocking step polls in short slices and checks m_stopping, so the
 * destructor can set that flag and join every thread. Static helpers build answers, byte-range
 * files and Basic or Digest challenges for responders.
 */
#include "support/FaultServer.h"

#include "support/LoopbackSocket.h"

#include <QCryptographicHash>
#include <QHash>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Every poll and sleep lasts at most this long, which bounds how long a thread takes to notice
// m_stopping.
constexpr int kPollMs = 10;
// A request head must arrive complete within this many milliseconds of readRequest starting, or
// the connection is dropped.
constexpr int kRequestLimitMs = 10000;
constexpr QByteArrayView kEndOfHeaders = "\r\n\r\n";
constexpr QByteArrayView kRealm = "vandrel";
// The challenge from requireAuth and the check in validDigest use the same fixed realm and nonce,
// so a Digest answer is checked against the nonce that was handed out.
constexpr QByteArrayView kNonce = "5f1c0a7e93b24d68";

using Clock = std::chrono::steady_clock;

int elapsedMs(Clock::time_point since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

bool readable(int socket, int ms)
{
    pollfd entry{socket, POLLIN, 0};
    // A timeout (zero) and an error (-1) both count as not readable.
    return ::poll(&entry, 1, ms) > 0;
}

bool sendAll(int socket, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a peer that has gone into an error return instead of a
        // SIGPIPE that would end the test process; a short send loops with the rest of the bytes.
        const ssize_t sent = ::send(socket, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes = bytes.sliced(sent);
    }
    return true;
}

QByteArray md5Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// key=value and key="value" pairs after the scheme name.
QHash<QByteArray, QByteArray> authParameters(const QByteArray& value)
{
    QHash<QByteArray, QByteArray> result;
    // Parsing starts at the first space, past the scheme name; a value without a space yields an
    // empty hash. Example: Digest username="u", nc=00000001 gives username→u and nc→00000001, with
    // keys lowercased.
    qsizetype at = value.indexOf(' ');
    while (at >= 0 && at < value.size()) {
        // Skips the spaces and commas between pairs.
        while (at < value.size() && (value[at] == ' ' || value[at] == ','))
            ++at;
        const qsizetype equals = value.indexOf('=', at);
        if (equals < 0)
            break;
        const QByteArray key = value.mid(at, equals - at).trimmed().toLower();
        qsizetype end;
        QByteArray text;
        // A quoted value runs to the next quote, which is dropped, and end moves past it; an
        // unquoted one runs to the next comma or the end and is trimmed. A quote that never closes
        // stops parsing with the pairs found so far.
        if (equals + 1 < value.size() && value[equals + 1] == '"') {
            end = value.indexOf('"', equals + 2);
            if (end < 0)
                break;
            text = value.mid(equals + 2, end - equals - 2);
            ++end;
        } else {
            end = value.indexOf(',', equals + 1);
            if (end < 0)
                end = value.size();
            text = value.mid(equals + 1, end - equals - 1).trimmed();
        }
        // A repeated key keeps its last value.
        result.insert(key, text);
        at = end;
    }
    return result;
}

bool validDigest(const FaultServer::Request& request, const QByteArray& value, const QByteArray& user,
                 const QByteArray& password)
{
    if (!value.startsWith("Digest "))
        return false;
    const QHash<QByteArray, QByteArray> p = authParameters(value);
    if (p.value("username") != user || p.value("realm") != kRealm || p.value("nonce") != kNonce)
        return false;
    // The usual MD5 Digest computation: ha1 over user, realm and password, ha2 over the method and
    // the uri the client put in the header rather than request.target. The response hash then adds
    // nc, cnonce and qop when qop is present, or covers just nonce and ha2 when it is absent.
    const QByteArray ha1 = md5Hex(user + ':' + kRealm.toByteArray() + ':' + password);
    const QByteArray ha2 = md5Hex(request.method + ':' + p.value("uri"));
    const QByteArray expected = p.contains("qop")
        ? md5Hex(ha1 + ':' + p.value("nonce") + ':' + p.value("nc") + ':' + p.value("cnonce") + ':'
                 + p.value("qop") + ':' + ha2)
        : md5Hex(ha1 + ':' + p.value("nonce") + ':' + ha2);
    return p.value("response") == expected;
}

} // namespace

QByteArray FaultServer::Request::header(QByteArrayView name) const
{
    // Linear scan in arrival order, so with repeated headers the first one wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FaultServer::Request::hasHeader(QByteArrayView name) const
{
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FaultServer::FaultServer(Responder responder, Loopback loopback)
    : m_responder(std::move(responder)), m_host(loopback == Loopback::V6 ? "[::1]" : "127.0.0.1")
{
    // Port 0 in the address lets the kernel choose a free port, which getsockname reads back
    // below.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (loopback == Loopback::V6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_loopback;
        length = sizeof *v6;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *v4;
    }
    m_listener = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On any failure the constructor returns with m_port still 0 and no accept thread; the
    // destructor then only closes the listener.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(loopback == Loopback::V6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // The thread starts last, once m_listener and m_port are set.
    m_acceptThread = std::thread(&FaultServer::acceptLoop, this);
}

FaultServer::~FaultServer()
{
    // Setting the flag first makes every loop that checks it end within about kPollMs. The accept
    // thread is joined before m_connections is walked, so no thread is added while the loop runs;
    // each connection thread closes its own socket.
    m_stopping = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    for (std::thread& connection : m_connections)
        connection.join();
    ::close(m_listener);
}

QString FaultServer::url(const QString& path) const
{
    return QStringLiteral("http://%1:%2%3").arg(QLatin1String(m_host)).arg(m_port).arg(path);
}

QList<FaultServer::Request> FaultServer::requests() const
{
    std::lock_guard lock(m_requestsMutex);
    // Detached under the lock: Qt checks whether a list is shared without any
    // ordering, so a caller's later detach would race with the next append.
    QList<Request> copy = m_requests;
    copy.detach();
    return copy;
}

// value holds milliseconds for Wait and Stall and the port for Tunnel; stall's limit lets pause
// end it even while the server keeps running.
FaultServer::Action FaultServer::send(QByteArray bytes) { return {Action::Kind::Send, std::move(bytes), 0}; }
FaultServer::Action FaultServer::wait(int ms) { return {Action::Kind::Wait, {}, ms}; }
FaultServer::Action FaultServer::stall() { return {Action::Kind::Stall, {}, kStallLimitMs}; }
FaultServer::Action FaultServer::close() { return {Action::Kind::Close, {}, 0}; }
FaultServer::Action FaultServer::reset() { return {Action::Kind::Reset, {}, 0}; }
FaultServer::Action FaultServer::tunnel(quint16 to) { return {Action::Kind::Tunnel, {}, to}; }

QByteArray FaultServer::response(int status, const QByteArray& extraHeaders, const QByteArray& body)
{
    // The reason phrase is always Answer. Example: response(404, {}, "no") gives "HTTP/1.1 404
    // Answer\r\nContent-Length: 2\r\n\r\nno".
    return "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Length: "
         + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

FaultServer::Script FaultServer::answer(int status, const QByteArray& extraHeaders, const QByteArray& body)
{
    return {send(response(status, extraHeaders, body))};
}

FaultServer::Responder FaultServer::rangedFile(QByteArray body, PartEnd end, qsizetype cap)
{
    // Captures body, end and cap by value, so the responder can be copied into the server and
    // called from any connection thread.
    return [=](const Request& request) {
        const QByteArray range = request.header("Range");
        if (!range.startsWith("bytes="))
            return answer(200, "Accept-Ranges: bytes\r\n", body);
        // Example: a 100-byte body and bytes=10-49 give first 10 and last min(49, 99) = 49; Capped
        // with cap 16 lowers last to 25 and sends 16 bytes as "bytes 10-25/100"; FileEnd raises
        // last to 99.
        const QList<QByteArray> ends = range.mid(6).split('-');
        const qsizetype first = ends.value(0).toLongLong();
        qsizetype last = std::min(ends.value(1).toLongLong(), body.size() - 1);
        if (end == PartEnd::Capped)
            last = std::min(last, first + cap - 1);
        else if (end == PartEnd::FileEnd)
            last = body.size() - 1;
        const QByteArray contentRange = "Content-Range: bytes " + QByteArray::number(first) + '-'
            + QByteArray::number(last) + '/' + QByteArray::number(body.size()) + "\r\n";
        return answer(206, contentRange, body.mid(first, last - first + 1));
    };
}

FaultServer::Responder FaultServer::requireAuth(AuthScheme scheme, bool proxy, QByteArray user,
                                                QByteArray password, Responder next)
{
    return [=](const Request& request) {
        // Basic needs an exact match of the whole header with "Basic " plus the Base64 of
        // user:password; Digest goes through validDigest.
        const QByteArray given = request.header(proxy ? "Proxy-Authorization" : "Authorization");
        const bool valid = scheme == AuthScheme::Basic
                               ? given == "Basic " + (user + ':' + password).toBase64()
                               : validDigest(request, given, user, password);
        if (valid)
            return next(request);
        // The Digest challenge offers qop="auth" with the fixed nonce; an answer that carries qop
        // is checked by validDigest's longer formula.
        const QByteArray challenge = scheme == AuthScheme::Basic
            ? "Basic realm=\"" + kRealm.toByteArray() + '"'
            : "Digest realm=\"" + kRealm.toByteArray() + "\", nonce=\"" + kNonce.toByteArray()
                  + "\", qop=\"auth\", algorithm=MD5";
        const QByteArray name = proxy ? "Proxy-Authenticate: " : "WWW-Authenticate: ";
        // Any failed check, including a missing header, gets the challenge again with a short
        // body.
        return answer(proxy ? 407 : 401, name + challenge + "\r\n", "denied");
    };
}

void FaultServer::acceptLoop()
{
    // Connections are numbered from 1 in accept order; Request::connection carries this number.
    int count = 0;
    while (!m_stopping) {
        // A short poll instead of a blocking accept lets the loop see m_stopping.
        if (!readable(m_listener, kPollMs))
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // m_mutex guards m_connections during this emplace; each new thread runs serve for one
        // socket.
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back(&FaultServer::serve, this, socket, ++count);
    }
}

void FaultServer::serve(int socket, int connection)
{
    // Bytes read past one request head stay in pending and begin the next request on the same
    // connection; request bodies are not read separately.
    QByteArray pending;
    for (;;) {
        Request request;
        if (!readRequest(socket, pending, request))
            break;
        request.connection = connection;
        {
            // The request is recorded before the responder runs, so requests() shows it even while
            // its script stalls.
            std::lock_guard lock(m_requestsMutex);
            m_requests.append(request);
        }
        // run has already closed the socket when it returns false, so this returns instead of
        // closing it a second time.
        if (!run(socket, m_responder(request)))
            return;
    }
    ::close(socket);
}

bool FaultServer::readRequest(int socket, QByteArray& pending, Request& request)
{
    const Clock::time_point start = Clock::now();
    // Reads until the blank line that ends the head; giving up on stop, timeout, peer close or
    // error leaves serve to close the socket.
    while (!pending.contains(kEndOfHeaders)) {
        if (m_stopping || elapsedMs(start) > kRequestLimitMs)
            return false;
        if (!readable(socket, kPollMs))
            continue;
        char chunk[4096];
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        pending.append(chunk, got);
    }
    const qsizetype end = pending.indexOf(kEndOfHeaders);
    // Splitting on \n and trimming drops the \r of each CRLF line end.
    const QList<QByteArray> lines = pending.left(end).split('\n');
    pending.remove(0, end + kEndOfHeaders.size());
    // Example: "CONNECT host:443 HTTP/1.1" gives method CONNECT and target host:443.
    request.requestLine = lines.first().trimmed();
    const QList<QByteArray> parts = request.requestLine.split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or starting with one, are dropped; names and values are trimmed.
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return true;
}

bool FaultServer::run(int socket, const Script& script)
{
    // Send and Wait go on to the next action when they succeed; every other kind, and any failure,
    // falls out of the switch to close the socket and end the connection, so actions after a
    // Stall, Close, Reset or Tunnel never run. A script that gets through every action keeps the
    // connection open for another request.
    for (const Action& action : script) {
        switch (action.kind) {
        case Action::Kind::Send:
            if (sendAll(socket, action.bytes))
                continue;
            break;
        case Action::Kind::Wait:
            if (pause(action.value))
                continue;
            break;
        case Action::Kind::Stall:
            pause(action.value);
            break;
        case Action::Kind::Close:
            break;
        case Action::Kind::Reset: {
            // SO_LINGER on with a zero timeout makes the close below abort the connection with a
            // reset instead of a normal FIN.
            const linger abort{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            break;
        }
        case Action::Kind::Tunnel:
            relay(socket, quint16(action.value));
            break;
        }
        ::close(socket);
        return false;
    }
    return true;
}

void FaultServer::relay(int socket, quint16 port)
{
    // A negative result from ConnectLoopback ends the tunnel before any answer is sent, and run
    // then closes the client socket.
    const int target = ConnectLoopback(port);
    if (target < 0)
        return;
    // The client gets the CONNECT success line first; after that bytes flow both ways until either
    // side closes or errors, the server stops, or kStallLimitMs pass without traffic.
    if (sendAll(socket, "HTTP/1.1 200 Connection established\r\n\r\n")) {
        Clock::time_point lastByte = Clock::now();
        while (!m_stopping && elapsedMs(lastByte) < kStallLimitMs) {
            pollfd entries[] = {{socket, POLLIN, 0}, {target, POLLIN, 0}};
            if (::poll(entries, 2, kPollMs) <= 0)
                continue;
            bool open = true;
            for (int i = 0; i < 2 && open; ++i) {
                if (!entries[i].revents)
                    continue;
                char chunk[16384];
                const ssize_t got = ::recv(entries[i].fd, chunk, sizeof chunk, 0);
                // Whatever one side sends is written in full to the other; a zero read, an error
                // or a failed write ends the relay.
                open = got > 0 && sendAll(entries[1 - i].fd, QByteArrayView(chunk, got));
            }
            if (!open)
                break;
            // Any traffic restarts the idle timer.
            lastByte = Clock::now();
        }
    }
    ::close(target);
}

bool FaultServer::pause(int ms) const
{
    const Clock::time_point start = Clock::now();
    // Sleeping in kPollMs steps lets the destructor cut a long Wait or Stall short.
    while (!m_stopping && elapsedMs(start) < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    return !m_stopping;
}
