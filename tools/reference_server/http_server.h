#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace orvane::reference {

struct HttpRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer; // the client's address

    QByteArray header(const QByteArray &name) const; // case-insensitive; null when absent
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The service's result envelope: {"status": …, "message": …, "data": …}.
    static HttpResponse envelope(bool status, const QString &message, const QJsonValue &data = QJsonValue::Null,
                                 int httpStatus = 200);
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

// An HTTP server on one address that dispatches by method and path, caps request bodies, applies
// fault rules and answers late ones without touching connections that have gone away.
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpServer(QString name, QObject *parent = nullptr);

    // Exact path, or every path under `path` when it ends with "/".
    void route(const QByteArray &method, const QString &path, Handler handler);
    void setFault(const QString &path, const FaultRule &rule) { faults_.insert(path, rule); }
    void clearFaults() { faults_.clear(); }
    // How many requests each path has had (for tests and benchmarks that count fetches).
    int requestCount(const QString &path) const { return requestCounts_.value(path); }
    const QHash<QString, int> &requestCounts() const { return requestCounts_; }

    static constexpr qsizetype maxBodyBytes = 64 * 1024;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    HttpResponse dispatch(const HttpRequest &request);

    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    QString name_;
    QList<Route> routes_;
    QHash<QString, FaultRule> faults_;
    QHash<QString, int> requestCounts_;
};

} // namespace orvane::reference
