#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpServer;
class QTimer;

namespace orvane::reference {

struct HttpRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer; // the client's address
    // Whether the client has gone (closed or reset its connection) since it sent this request; asked
    // on the server's thread before costly work for it. Null for a request made up in-process.
    std::function<bool()> clientGone;

    QByteArray header(const QByteArray &name) const; // case-insensitive; null when absent
    bool abandoned() const { return clientGone && clientGone(); }
};

// How an answer leaves the server: all at once (the default), or as a faulty network delivers it.
struct Delivery
{
    int stallMs = 0; // after the headers, no byte for this long, then the rest
    qint64 bytesPerSecond = 0; // at most this fast; 0: as fast as the client takes it
    bool resetMidBody = false; // the headers and half the body, then the connection reset

    bool plain() const { return stallMs <= 0 && bytesPerSecond <= 0 && !resetMidBody; }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    Delivery delivery;

    // The service's result envelope: {"status": …, "message": …, "data": …}.
    static HttpResponse envelope(bool status, const QString &message, const QJsonValue &data = QJsonValue::Null, int httpStatus = 200);
    static HttpResponse content(const QByteArray &contentType, const QByteArray &body, int status = 200);
};

// A fault a test or a developer sets on one path: another status, another body, a delay; for a number
// of requests or until cleared.
struct FaultRule
{
    std::optional<int> status;
    std::optional<QByteArray> body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    int remaining = -1; // -1: until cleared
};

// A fault that holds for a while on a path, or on every path under it (a path ending in "/"), for
// network faults on a timeline: answered with another status, reset halfway through its body,
// stalled after its headers, or sent slowly.
struct TimedFault
{
    enum class Kind { status, reset, stall, slow };
    Kind kind = Kind::status;
    QString path;
    int status = 503;
    int stallMs = 0;
    qint64 bytesPerSecond = 0;
    QDeadlineTimer until;
};

// What one server lets a client use. Every limit holds before the data is buffered: a body announced
// beyond the cap is refused unread, a socket never holds more than one read buffer of unread data.
struct HttpLimits
{
    qsizetype maxBodyBytes = 64 * 1024;
    qsizetype maxHeaderBytes = 16 * 1024; // request line and headers together
    int maxConnections = 256; // beyond: "503" and closed at once
    int headerTimeoutMs = 10'000; // from a request's first byte to its blank line
    int bodyTimeoutMs = 30'000; // from the blank line to the body's last byte
    int idleTimeoutMs = 30'000; // a kept-alive connection waiting for its next request, or a
        // client that stops reading an answer
};

class HttpConnection;

// An HTTP/1.1 server on one address that dispatches by method and path, holds every client to its
// limits, applies fault rules and answers late ones without touching connections that have gone away.
// A client that shuts its sending side after its requests still gets their answers. It runs on the
// thread it was made on; handlers run there too.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // Sends the answer to one request; call it once, on the server's thread, now or later.
    using Respond = std::function<void(HttpResponse)>;
    using DeferredHandler = std::function<void(const HttpRequest &, Respond)>;

    explicit HttpServer(QString name, QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on `address` (port 0: a free one); returns the port, or 0 when it cannot.
    quint16 listen(const QHostAddress &address, quint16 port);
    void setLimits(const HttpLimits &limits) { limits_ = limits; }
    const HttpLimits &limits() const { return limits_; }
    int connectionCount() const { return connections_.size(); }
    // The host names a request may be addressed to, each as "name:port" ("127.0.0.1:47810",
    // "localhost:47810", "[::1]:47810"); a request for any other (its Host header, or the authority
    // of an absolute target) is refused with 421, and an HTTP/1.1 request without Host with 400.
    // Empty (the default): any name. This keeps web pages that rebind their own name to this
    // address (DNS rebinding) from reaching the server through the browser.
    void setServedHosts(const QStringList &hosts);
    bool servesHost(QByteArrayView host) const;
    bool checksHosts() const { return !servedHosts_.isEmpty(); }

    // Exact path, or every path under `path` when it ends with "/".
    void route(const QByteArray &method, const QString &path, Handler handler);
    // A route whose answer may come later (work done off this thread, say).
    void routeDeferred(const QByteArray &method, const QString &path, DeferredHandler handler);
    void setFault(const QString &path, const FaultRule &rule) { faults_.insert(path, rule); }
    void clearFaults() { faults_.clear(); }
    // Faults that hold until their time is up; every one whose path covers a request applies, the
    // status faults first.
    void addTimedFault(TimedFault fault) { timedFaults_.append(std::move(fault)); }
    void clearTimedFaults() { timedFaults_.clear(); }
    // The server goes away for `ms`: the port closes and every open connection is dropped (as a
    // crashed or restarted server's would be), then it listens on the same address and port again.
    void goAway(int ms);
    bool away() const { return away_; }
    // How many requests each path has had (for tests and benchmarks that count fetches).
    int requestCount(const QString &path) const { return requestCounts_.value(path); }
    const QHash<QString, int> &requestCounts() const { return requestCounts_; }

private:
    friend class HttpConnection;
    void accept(qintptr descriptor);
    // Runs the request through its route and fault rule; `respond` gets the answer.
    void handle(const HttpRequest &request, Respond respond);
    void connectionClosed(HttpConnection *connection);

    struct Route
    {
        QByteArray method;
        QString path;
        DeferredHandler handler;
    };
    QString name_;
    QTcpServer *listener_;
    HttpLimits limits_;
    QList<Route> routes_;
    QList<HttpConnection *> connections_;
    QHash<QString, FaultRule> faults_;
    QList<TimedFault> timedFaults_;
    QHostAddress address_;
    quint16 port_ = 0;
    bool away_ = false;
    QTimer *returnTimer_ = nullptr;
    QHash<QString, int> requestCounts_;
    QSet<QByteArray> servedHosts_;
};

} // namespace orvane::reference
