#include "http_server.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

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
    return {httpStatus, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact), {}};
}

HttpResponse HttpResponse::content(const QByteArray &contentType, const QByteArray &body, int status)
{
    return {status, contentType, body, {}};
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

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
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
class HttpConnection : public QObject
{
public:
    HttpConnection(HttpServer *server, QTcpSocket *socket) : QObject(server), server_(server), socket_(socket)
    {
        socket_->setParent(this);
        socket_->setReadBufferSize(socketReadBuffer);
        peer_ = socket_->peerAddress().toString();
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &HttpConnection::timedOut);
        connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readable);
        connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::written);
        connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::close);
        waitForRequest();
    }

private:
    enum class State { idle, header, body, waiting, writing, lingering, closed };

    const HttpLimits &limits() const { return server_->limits(); }

    void waitForRequest()
    {
        state_ = State::idle;
        timer_.start(limits().idleTimeoutMs);
        if (!buffer_.isEmpty() || socket_->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &HttpConnection::readable, Qt::QueuedConnection);
    }

    void readable()
    {
        switch (state_) {
        case State::idle:
            if (buffer_.isEmpty() && socket_->bytesAvailable() == 0)
                return;
            state_ = State::header;
            timer_.start(limits().headerTimeoutMs);
            [[fallthrough]];
        case State::header:
            readHeader();
            return;
        case State::body:
            readBody();
            return;
        case State::lingering:
            lingered_ += socket_->skip(socket_->bytesAvailable());
            if (lingered_ > lingerBytes)
                close();
            return;
        case State::waiting:
        case State::writing:
        case State::closed:
            return; // the next request waits in the socket's bounded buffer
        }
    }

    void readHeader()
    {
        const qsizetype room = limits().maxHeaderBytes + 4 - buffer_.size();
        if (room > 0)
            buffer_ += socket_->read(room);
        // Blank lines before a request line are allowed (some clients send one after a body).
        while (buffer_.startsWith("\r\n"))
            buffer_.remove(0, 2);
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer_.size() >= limits().maxHeaderBytes + 4)
                fail(431, QStringLiteral("Request headers too large (limit %1 bytes)").arg(limits().maxHeaderBytes));
            return;
        }
        if (end > limits().maxHeaderBytes) {
            fail(431, QStringLiteral("Request headers too large (limit %1 bytes)").arg(limits().maxHeaderBytes));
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

        keepAlive_ = parts[2] == "HTTP/1.1" && !hasToken(r.header("Connection"), "close");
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
            socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        state_ = State::body;
        timer_.start(limits().bodyTimeoutMs);
        readBody();
    }

    void readBody()
    {
        const qsizetype fromBuffer = std::min<qsizetype>(buffer_.size(), bodyLength_ - request_.body.size());
        request_.body += buffer_.left(fromBuffer);
        buffer_.remove(0, fromBuffer);
        if (request_.body.size() < bodyLength_)
            request_.body += socket_->read(bodyLength_ - request_.body.size());
        if (request_.body.size() == bodyLength_)
            dispatch();
    }

    void dispatch()
    {
        state_ = State::waiting;
        timer_.stop();
        const quint64 serial = ++serial_;
        QPointer<HttpConnection> self(this);
        server_->handle(request_, [self, serial](HttpResponse response) {
            // A late answer goes out only while its request is still the one this client waits for.
            if (self && self->serial_ == serial && self->state_ == State::waiting)
                self->send(response, !self->keepAlive_);
        });
    }

    void send(const HttpResponse &response, bool closeAfter)
    {
        closeAfter_ = closeAfter;
        state_ = State::writing;
        timer_.start(limits().idleTimeoutMs);
        socket_->write(serialise(response, closeAfter));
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
        if (state_ != State::writing)
            return;
        timer_.start(limits().idleTimeoutMs);
        if (socket_->bytesToWrite() > 0)
            return;
        if (!closeAfter_) {
            request_ = {};
            waitForRequest();
            return;
        }
        // Stop sending, then read and drop what the client still sends until it closes too.
        ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
        state_ = State::lingering;
        buffer_.clear();
        timer_.start(lingerMs);
        readable();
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
        socket_->abort();
        server_->connectionClosed(this);
        deleteLater();
    }

    HttpServer *server_;
    QTcpSocket *socket_;
    QTimer timer_;
    QString peer_;
    State state_ = State::idle;
    QByteArray buffer_; // read but not yet used: part of a head, or the start of a pipelined request
    HttpRequest request_;
    qint64 bodyLength_ = 0;
    bool keepAlive_ = true;
    bool closeAfter_ = false;
    qint64 lingered_ = 0;
    quint64 serial_ = 0;
};

HttpServer::HttpServer(QString name, QObject *parent) : QObject(parent), name_(std::move(name)), listener_(new QTcpServer(this))
{
    connect(listener_, &QTcpServer::newConnection, this, &HttpServer::accept);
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
    return listener_->serverPort();
}

void HttpServer::accept()
{
    while (QTcpSocket *socket = listener_->nextPendingConnection()) {
        if (connections_.size() < limits_.maxConnections) {
            connections_.append(new HttpConnection(this, socket));
            continue;
        }
        // Over the cap: a short refusal, and the socket is gone within a second whatever the client does.
        qCInfo(lcHttp).noquote() << name_ << "refused a connection: already" << connections_.size() << "open";
        socket->setParent(this);
        socket->write(serialise(HttpResponse::envelope(false, QStringLiteral("Server busy, try again shortly"), QJsonValue::Null, 503), true));
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(1000, socket, [socket] { socket->abort(); socket->deleteLater(); });
    }
}

void HttpServer::connectionClosed(HttpConnection *connection)
{
    connections_.removeOne(connection);
}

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
    Respond finish = [this, fault, respond = std::move(respond), method = request.method, path = request.path](HttpResponse response) {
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
