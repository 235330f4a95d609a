#include "http_server.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::reference {

Q_LOGGING_CATEGORY(lcHttp, "orvane.reference.http", QtInfoMsg)

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpResponse HttpResponse::envelope(bool status, const QString &message, const QJsonValue &data, int httpStatus)
{
    QJsonObject o{{QStringLiteral("status"), status}, {QStringLiteral("message"), message}, {QStringLiteral("data"), data}};
    return {httpStatus, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact), {}, {}};
}

HttpResponse HttpResponse::content(const QByteArray &contentType, const QByteArray &body, int status)
{
    return {status, contentType, body, {}, {}};
}

namespace {

// Unread data a socket may hold: past it the socket stops reading from the system until the
// connection has taken what it needs.
constexpr qint64 socketReadBuffer = 64 * 1024;
// After an answer that closes the connection, what the client still sends is read and dropped for a
// while, so that closing does not reset the connection before the client has read the answer.
constexpr qint64 lingerBytes = 1024 * 1024;
constexpr int lingerMs = 2000;
constexpr int maxHeaderLines = 100;
// After a probe of a client that stopped sending, when to look whether it answered with a reset.
constexpr int probeCheckMs = 100;
// How often a paced answer sends its next share.
constexpr int paceMs = 50;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 421:
        return "Misdirected Request";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

QByteArray serialise(const HttpResponse &response, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

bool hasToken(const QByteArray &list, QByteArrayView token)
{
    for (const QByteArray &part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// One client connection: reads one request at a time within the server's limits, hands it to the
// server and writes the answer; kept alive between requests unless the client or an error ends it.
// It reads and writes its socket itself: QTcpSocket closes a socket as soon as the client stops
// sending, which would drop the answer owed to a client that shut only its sending side.
class HttpConnection : public QObject
{
public:
    HttpConnection(HttpServer *server, int descriptor)
        : QObject(server), server_(server), fd_(descriptor),
          readNotifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)),
          writeNotifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write))
    {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        peer_ = peerAddress(fd_);
        writeNotifier_->setEnabled(false);
        connect(readNotifier_.get(), &QSocketNotifier::activated, this, &HttpConnection::receive);
        connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &HttpConnection::flush);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &HttpConnection::timedOut);
        pace_.setSingleShot(true);
        connect(&pace_, &QTimer::timeout, this, &HttpConnection::paced);
        waitForRequest();
    }

    ~HttpConnection() override { release(); }

private:
    enum class State { idle, header, body, waiting, writing, lingering, closed };

    const HttpLimits &limits() const { return server_->limits(); }
    // Received data held at most: a whole head, or one read buffer.
    qsizetype bufferCap() const { return std::max<qsizetype>(socketReadBuffer, limits().maxHeaderBytes + 4); }

    static QString peerAddress(int fd)
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return {};
        QHostAddress peer(reinterpret_cast<const sockaddr *>(&address));
        bool v4 = false;
        if (const quint32 ip = peer.toIPv4Address(&v4); v4)
            peer = QHostAddress(ip); // an IPv4 client of a dual-stack socket, as its IPv4 address
        return peer.toString();
    }

    void waitForRequest()
    {
        state_ = State::idle;
        timer_.start(limits().idleTimeoutMs);
        if (!buffer_.isEmpty() || eof_)
            QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
        updateReadNotifier();
    }

    // Takes what the system holds for this socket, up to the buffer's room (while lingering: drops it).
    void receive()
    {
        while (state_ != State::closed && !eof_) {
            const bool dropping = state_ == State::lingering;
            if (dropping ? lingered_ > lingerBytes : buffer_.size() >= bufferCap())
                break;
            char chunk[16 * 1024];
            const qsizetype room = dropping ? qsizetype(sizeof chunk) : std::min<qsizetype>(sizeof chunk, bufferCap() - buffer_.size());
            const ssize_t n = ::recv(fd_, chunk, size_t(room), 0);
            if (n > 0) {
                if (dropping)
                    lingered_ += n;
                else
                    buffer_.append(chunk, n);
            } else if (n == 0) {
                eof_ = true; // the client sends no more; what it asked for is still answered
            } else if (errno != EINTR) {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return close(); // reset: the client is gone
                break;
            }
        }
        process();
    }

    void process()
    {
        switch (state_) {
        case State::idle:
            if (buffer_.isEmpty()) {
                if (eof_)
                    return close(); // the client is done
                break;
            }
            state_ = State::header;
            timer_.start(limits().headerTimeoutMs);
            [[fallthrough]];
        case State::header:
        case State::body:
            if (state_ == State::header)
                readHeader();
            else
                readBody();
            // A request the client can no longer finish.
            if ((state_ == State::header || state_ == State::body) && eof_)
                return close();
            break;
        case State::lingering:
            if (eof_ || lingered_ > lingerBytes)
                return close();
            break;
        case State::waiting:
            if (eof_)
                probe();
            break;
        case State::writing:
        case State::closed:
            break; // the next request waits in the bounded buffer
        }
        updateReadNotifier();
    }

    void updateReadNotifier()
    {
        if (state_ == State::closed)
            return;
        readNotifier_->setEnabled(!eof_ && (state_ == State::lingering || buffer_.size() < bufferCap()));
    }

    void readHeader()
    {
        // Blank lines before a request line are allowed (some clients send one after a body).
        while (buffer_.startsWith("\r\n"))
            buffer_.remove(0, 2);
        const qsizetype cap = limits().maxHeaderBytes;
        const qsizetype end = QByteArrayView(buffer_).first(std::min(buffer_.size(), cap + 4)).indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer_.size() >= cap + 4)
                fail(431, QStringLiteral("Request headers too large (limit %1 bytes)").arg(cap));
            return;
        }
        if (end > cap) {
            fail(431, QStringLiteral("Request headers too large (limit %1 bytes)").arg(cap));
            return;
        }
        const QByteArray head = buffer_.left(end);
        buffer_.remove(0, end + 4);
        parseHead(head);
    }

    void parseHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        for (const QByteArray &line : lines)
            if (!line.endsWith('\r') && &line != &lines.last())
                return fail(400, QStringLiteral("Malformed request: lines end with CRLF"));
        if (lines.size() > maxHeaderLines + 1)
            return fail(431, QStringLiteral("Too many request headers"));

        const QByteArray requestLine = lines.first().chopped(lines.size() > 1 ? 1 : 0);
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3 || !isToken(parts[0]) || requestLine.contains('\r') || requestLine.contains('\0'))
            return fail(400, QStringLiteral("Malformed request line"));
        if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
            return fail(505, QStringLiteral("Only HTTP/1.1 and HTTP/1.0 are spoken here"));
        http11_ = parts[2] == "HTTP/1.1";
        // "/path?query", or a whole http(s) address; a path starting "//" stays a path.
        const QByteArray &target = parts[1];
        const bool originForm = target.startsWith('/');
        const QUrl url = QUrl::fromEncoded(originForm ? "http://localhost" + target : target, QUrl::StrictMode);
        const bool web = url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https");
        if (!url.isValid() || !web)
            return fail(400, QStringLiteral("Malformed request target"));

        HttpRequest r;
        r.method = parts[0];
        r.path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
        r.query = QUrlQuery(url);
        r.peer = peer_;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].chopped(i + 1 < lines.size() ? 1 : 0);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)) || line.contains('\r') || line.contains('\0'))
                return fail(400, QStringLiteral("Malformed request header"));
            r.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }

        if (server_->checksHosts()) {
            // The name the request is for: an absolute target's authority, else its Host header.
            int hosts = 0;
            for (const auto &h : r.headers)
                hosts += h.first.compare("Host", Qt::CaseInsensitive) == 0 ? 1 : 0;
            if (hosts > 1)
                return fail(400, QStringLiteral("Malformed request: more than one Host header"));
            if (hosts == 0 && originForm && http11_)
                return fail(400, QStringLiteral("Malformed request: no Host header"));
            const QString name = url.host(QUrl::FullyEncoded);
            const QByteArray host = originForm ? r.header("Host")
                                               : (name.contains(QLatin1Char(':')) ? '[' + name.toLatin1() + ']' : name.toLatin1()) + ':'
                    + QByteArray::number(url.port(url.scheme() == QLatin1StringView("https") ? 443 : 80));
            if (!(hosts == 0 && originForm) && !server_->servesHost(host))
                return fail(421, QStringLiteral("This server does not answer to that host name"));
        }

        keepAlive_ = http11_ && !hasToken(r.header("Connection"), "close");
        if (!r.header("Transfer-Encoding").isNull())
            return fail(411, QStringLiteral("Send the body with a Content-Length"));
        qint64 length = 0;
        bool seen = false;
        for (const auto &h : r.headers) {
            if (h.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
                continue;
            bool ok = h.second.size() <= 18 && !h.second.isEmpty();
            for (char c : h.second)
                ok = ok && c >= '0' && c <= '9';
            const qint64 value = ok ? h.second.toLongLong() : -1;
            if (!ok || (seen && value != length))
                return fail(400, QStringLiteral("Malformed Content-Length"));
            length = value;
            seen = true;
        }
        if (length > limits().maxBodyBytes)
            return fail(413, QStringLiteral("Request body too large (limit %1 bytes)").arg(limits().maxBodyBytes));

        request_ = std::move(r);
        bodyLength_ = length;
        if (bodyLength_ == 0)
            return dispatch();
        if (hasToken(request_.header("Expect"), "100-continue"))
            write("HTTP/1.1 100 Continue\r\n\r\n");
        state_ = State::body;
        timer_.start(limits().bodyTimeoutMs);
        readBody();
    }

    void readBody()
    {
        const qsizetype take = std::min<qsizetype>(buffer_.size(), bodyLength_ - request_.body.size());
        request_.body += buffer_.left(take);
        buffer_.remove(0, take);
        if (request_.body.size() == bodyLength_)
            dispatch();
    }

    void dispatch()
    {
        state_ = State::waiting;
        timer_.stop();
        probed_ = false;
        const quint64 serial = ++serial_;
        QPointer<HttpConnection> self(this);
        request_.clientGone = [self, serial] { return !self || self->serial_ != serial || self->gone(); };
        server_->handle(request_, [self, serial](HttpResponse response) {
            // A late answer goes out only while its request is still the one this client waits for.
            // A client that has stopped sending gets it, and then the end of the connection.
            if (self && self->serial_ == serial && self->state_ == State::waiting)
                self->send(response, !self->keepAlive_ || (self->eof_ && self->buffer_.isEmpty()));
        });
        if (state_ == State::waiting && eof_)
            probe();
    }

    // A client that stops sending while its answer is being worked on has either shut only its sending
    // side (and waits for the answer) or closed the connection (and waits for nothing). Only a write
    // tells them apart, as a closed socket answers it with a reset; an HTTP/1.1 client takes an interim
    // "100 Continue" before an answer in its stride, so that is what is written. HTTP/1.0 clients know
    // no interim answers and are taken to be waiting.
    void probe()
    {
        if (probed_ || !http11_)
            return;
        probed_ = true;
        write("HTTP/1.1 100 Continue\r\n\r\n");
        // Whether a reset came back is asked before costly work for the request starts; also here, so
        // that a client gone frees its connection without waiting for the answer.
        QTimer::singleShot(probeCheckMs, this, [this] {
            if (state_ == State::waiting && gone())
                close();
        });
    }

    bool gone()
    {
        if (state_ == State::closed)
            return true;
        if (!probed_ || reset_)
            return reset_;
        int error = 0;
        socklen_t length = sizeof error;
        tcp_info info{};
        socklen_t infoLength = sizeof info;
        reset_ = (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
            || (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0 && info.tcpi_state == TCP_CLOSE);
        return reset_;
    }

    void send(const HttpResponse &response, bool closeAfter)
    {
        closeAfter_ = closeAfter;
        state_ = State::writing;
        timer_.start(limits().idleTimeoutMs);
        const QByteArray bytes = serialise(response, closeAfter);
        // Where in what is to be sent the answer's delivery holds, resets or paces it: its headers
        // always go out whole.
        const Delivery &d = response.delivery;
        const qsizetype bodyAt = out_.size() + bytes.size() - response.body.size();
        holdAt_ = d.stallMs > 0 ? bodyAt : -1;
        holdMs_ = d.stallMs;
        resetAt_ = d.resetMidBody ? bodyAt + response.body.size() / 2 : -1;
        rate_ = d.bytesPerSecond;
        allowance_ = bodyAt - sent_;
        write(bytes);
    }

    void write(const QByteArray &bytes)
    {
        out_ += bytes;
        flush();
    }

    // Sends what the system takes now; the rest when the socket has room again.
    void flush()
    {
        if (state_ == State::closed)
            return;
        bool progress = false;
        qsizetype limit = out_.size();
        if (holdAt_ >= 0)
            limit = std::min(limit, holdAt_);
        if (resetAt_ >= 0)
            limit = std::min(limit, resetAt_);
        if (rate_ > 0)
            limit = std::min(limit, sent_ + std::max<qint64>(allowance_, 0));
        while (sent_ < limit) {
            const ssize_t n = ::send(fd_, out_.constData() + sent_, size_t(limit - sent_), MSG_NOSIGNAL);
            if (n > 0) {
                sent_ += n;
                allowance_ -= n;
                progress = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                return close(); // the client is gone
            }
        }
        if (resetAt_ >= 0 && sent_ == resetAt_)
            return reset();
        if (sent_ == limit && limit < out_.size()) {
            // Held after the headers, or waiting for the pace to allow more.
            writeNotifier_->setEnabled(false);
            if (!pace_.isActive())
                pace_.start(holdAt_ >= 0 && sent_ == holdAt_ ? holdMs_ : paceMs);
            if (progress && state_ == State::writing)
                timer_.start(limits().idleTimeoutMs + holdMs_);
            return;
        }
        const bool done = sent_ == out_.size();
        if (done) {
            out_.clear();
            sent_ = 0;
            holdAt_ = resetAt_ = -1;
            rate_ = 0;
        }
        writeNotifier_->setEnabled(!done);
        if (progress && state_ == State::writing) {
            timer_.start(limits().idleTimeoutMs);
            if (done)
                QMetaObject::invokeMethod(this, &HttpConnection::written, Qt::QueuedConnection);
        }
    }

    // An answer to a request that cannot be served; the connection closes after it.
    void fail(int status, const QString &message)
    {
        qCDebug(lcHttp).noquote() << "refused a request:" << status << message;
        keepAlive_ = false;
        ++serial_;
        send(HttpResponse::envelope(false, message, QJsonValue::Null, status), true);
    }

    void written()
    {
        if (state_ != State::writing || !out_.isEmpty())
            return;
        if (!closeAfter_) {
            request_ = {};
            waitForRequest();
            return;
        }
        // Stop sending, then read and drop what the client still sends until it closes too.
        ::shutdown(fd_, SHUT_WR);
        state_ = State::lingering;
        buffer_.clear();
        timer_.start(lingerMs);
        receive();
    }

    // The end of a stall, or the next share of a paced answer.
    void paced()
    {
        if (holdAt_ >= 0 && sent_ == holdAt_)
            holdAt_ = -1;
        else
            allowance_ += std::max<qint64>(1, rate_ * paceMs / 1000);
        flush();
    }

    // Drops the connection with a reset, as a broken network path or a crashed peer does.
    void reset()
    {
        const linger abortive{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close();
    }

    void timedOut()
    {
        if (state_ == State::header || state_ == State::body)
            fail(408, QStringLiteral("Request timed out"));
        else
            close(); // idle, a client that stopped reading, or the end of lingering
    }

    void close()
    {
        if (state_ == State::closed)
            return;
        state_ = State::closed;
        timer_.stop();
        pace_.stop();
        release();
        server_->connectionClosed(this);
        deleteLater();
    }

    void release()
    {
        readNotifier_.reset();
        writeNotifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    HttpServer *server_;
    int fd_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer timer_;
    QTimer pace_; // a stalled or paced answer's next step
    QString peer_;
    State state_ = State::idle;
    QByteArray buffer_; // received but not yet used: part of a head or body, or the start of a pipelined request
    QByteArray out_; // being sent; `sent_` bytes of it are out
    qsizetype sent_ = 0;
    bool eof_ = false; // the client has shut its sending side (or closed)
    bool probed_ = false;
    bool reset_ = false;
    HttpRequest request_;
    qint64 bodyLength_ = 0;
    bool http11_ = true;
    bool keepAlive_ = true;
    bool closeAfter_ = false;
    qint64 lingered_ = 0;
    quint64 serial_ = 0;
    // The answer being sent as a faulty network would: where in `out_` it stalls (for `holdMs_`) or
    // is reset (-1: nowhere), and its pace in bytes a second with what it may send now.
    qsizetype holdAt_ = -1;
    int holdMs_ = 0;
    qsizetype resetAt_ = -1;
    qint64 rate_ = 0;
    qint64 allowance_ = 0;
};

namespace {
// Hands each accepted socket on as it is, for the connection to read and write itself.
class Listener : public QTcpServer
{
public:
    Listener(QObject *parent, std::function<void(qintptr)> accept) : QTcpServer(parent), accept_(std::move(accept)) { }

protected:
    void incomingConnection(qintptr descriptor) override { accept_(descriptor); }

private:
    std::function<void(qintptr)> accept_;
};

// A host as "name:port": lower case, an IPv6 address in brackets, the port written out (80 when it
// is left out); nothing when the text is not one.
std::optional<QByteArray> hostKey(QByteArrayView text)
{
    const QByteArray host = text.trimmed().toByteArray().toLower();
    QByteArray name, port;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return std::nullopt;
        name = host.left(close + 1);
        const QByteArray rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return std::nullopt;
        if (!rest.isEmpty())
            port = rest.mid(1);
    } else {
        const qsizetype colon = host.indexOf(':');
        name = colon < 0 ? host : host.left(colon);
        if (colon >= 0)
            port = host.mid(colon + 1);
    }
    if (name.isEmpty() || name == "[]")
        return std::nullopt;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || QByteArrayView("-._[]:").contains(c)))
            return std::nullopt;
    int number = 80;
    if (!port.isNull()) {
        bool digits = !port.isEmpty() && port.size() <= 5;
        for (char c : port)
            digits = digits && c >= '0' && c <= '9';
        number = digits ? port.toInt() : 0;
        if (number < 1 || number > 65535)
            return std::nullopt;
    }
    return name + ':' + QByteArray::number(number);
}
} // namespace

HttpServer::HttpServer(QString name, QObject *parent)
    : QObject(parent), name_(std::move(name)), listener_(new Listener(this, [this](qintptr descriptor) { accept(descriptor); }))
{ }

void HttpServer::setServedHosts(const QStringList &hosts)
{
    servedHosts_.clear();
    for (const QString &host : hosts)
        if (const auto key = hostKey(host.toUtf8()))
            servedHosts_.insert(*key);
}

bool HttpServer::servesHost(QByteArrayView host) const
{
    if (servedHosts_.isEmpty())
        return true;
    const auto key = hostKey(host);
    return key && servedHosts_.contains(*key);
}

HttpServer::~HttpServer()
{
    const QList<HttpConnection *> open = std::exchange(connections_, {});
    qDeleteAll(open);
}

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    if (!listener_->listen(address, port))
        return 0;
    address_ = address;
    port_ = listener_->serverPort();
    return port_;
}

void HttpServer::goAway(int ms)
{
    if (!away_) {
        qCInfo(lcHttp).noquote() << name_ << "goes away for" << ms << "ms";
        away_ = true;
        listener_->close();
        const QList<HttpConnection *> open = std::exchange(connections_, {});
        qDeleteAll(open);
    }
    if (!returnTimer_) {
        returnTimer_ = new QTimer(this);
        returnTimer_->setSingleShot(true);
        connect(returnTimer_, &QTimer::timeout, this, [this] {
            if (listener_->listen(address_, port_)) {
                away_ = false;
                qCInfo(lcHttp).noquote() << name_ << "is back";
            } else {
                returnTimer_->start(200); // the port is not free again yet
            }
        });
    }
    returnTimer_->start(std::max(ms, 0));
}

void HttpServer::accept(qintptr descriptor)
{
    if (connections_.size() < limits_.maxConnections) {
        connections_.append(new HttpConnection(this, int(descriptor)));
        return;
    }
    // Over the cap: a short refusal, and the socket is gone within a second whatever the client does.
    qCInfo(lcHttp).noquote() << name_ << "refused a connection: already" << connections_.size() << "open";
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    socket->write(serialise(HttpResponse::envelope(false, QStringLiteral("Server busy, try again shortly"), QJsonValue::Null, 503), true));
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void HttpServer::connectionClosed(HttpConnection *connection) { connections_.removeOne(connection); }

void HttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    routeDeferred(method, path, [handler = std::move(handler)](const HttpRequest &r, const Respond &respond) { respond(handler(r)); });
}

void HttpServer::routeDeferred(const QByteArray &method, const QString &path, DeferredHandler handler)
{
    routes_.append(Route{method, path, std::move(handler)});
}

void HttpServer::handle(const HttpRequest &request, Respond respond)
{
    ++requestCounts_[request.path];
    std::optional<FaultRule> fault;
    if (auto it = faults_.find(request.path); it != faults_.end()) {
        fault = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            faults_.erase(it);
    }
    // The timed faults that cover this path now (those whose time is up are dropped).
    QList<TimedFault> timed;
    timedFaults_.removeIf([](const TimedFault &f) { return f.until.hasExpired(); });
    for (const TimedFault &f : std::as_const(timedFaults_))
        if (f.path.endsWith(QLatin1Char('/')) ? request.path.startsWith(f.path) : request.path == f.path)
            timed.append(f);
    Respond finish = [this, fault, timed, respond = std::move(respond), method = request.method,
                      path = request.path](HttpResponse response) {
        for (const TimedFault &f : timed) {
            switch (f.kind) {
            case TimedFault::Kind::status:
                response = HttpResponse::content("text/plain", reasonPhrase(f.status) + " (a fault of the reference service)\n", f.status);
                break;
            case TimedFault::Kind::reset:
                response.delivery.resetMidBody = true;
                break;
            case TimedFault::Kind::stall:
                response.delivery.stallMs = std::max(response.delivery.stallMs, f.stallMs);
                break;
            case TimedFault::Kind::slow:
                response.delivery.bytesPerSecond =
                    response.delivery.bytesPerSecond > 0 ? std::min(response.delivery.bytesPerSecond, f.bytesPerSecond) : f.bytesPerSecond;
                break;
            }
            if (f.kind == TimedFault::Kind::status)
                break; // an error answer is sent as it is
        }
        if (fault) {
            if (fault->status)
                response.status = *fault->status;
            if (fault->body) {
                response.body = *fault->body;
                response.contentType = fault->contentType;
            }
        }
        qCDebug(lcHttp).noquote() << name_ << method << path << "->" << response.status;
        if (fault && fault->delayMs > 0)
            QTimer::singleShot(fault->delayMs, this, [respond, response] { respond(response); });
        else
            respond(response);
    };

    bool pathKnown = false;
    for (const Route &r : routes_) {
        const bool matches = r.path.endsWith(QLatin1Char('/')) ? request.path.startsWith(r.path) : request.path == r.path;
        if (!matches)
            continue;
        pathKnown = true;
        if (r.method == request.method)
            return r.handler(request, finish);
    }
    if (pathKnown)
        return finish(HttpResponse::envelope(false, QStringLiteral("Method not allowed"), QJsonValue::Null, 405));
    finish(HttpResponse::envelope(false, QStringLiteral("Not found: %1").arg(request.path), QJsonValue::Null, 404));
}

} // namespace orvane::reference
