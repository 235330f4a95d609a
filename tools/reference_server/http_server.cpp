#include "http_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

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

HttpServer::HttpServer(QString name, QObject *parent) : QAbstractHttpServer(parent), name_(std::move(name)) {}

void HttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    routes_.append(Route{method, path, std::move(handler)});
}

HttpResponse HttpServer::dispatch(const HttpRequest &request)
{
    bool pathKnown = false;
    for (const Route &r : routes_) {
        const bool matches = r.path.endsWith(QLatin1Char('/')) ? request.path.startsWith(r.path) : request.path == r.path;
        if (!matches)
            continue;
        pathKnown = true;
        if (r.method == request.method)
            return r.handler(request);
    }
    if (pathKnown)
        return HttpResponse::envelope(false, QStringLiteral("Method not allowed"), QJsonValue::Null, 405);
    return HttpResponse::envelope(false, QStringLiteral("Not found: %1").arg(request.path), QJsonValue::Null, 404);
}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequest r;
    r.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    r.path = request.url().path();
    r.query = request.query();
    r.peer = socket ? socket->peerAddress().toString() : QString();
    // Deep copies: the server's views point into its parse buffer.
    for (const auto &h : request.headers())
        r.headers.append({QByteArray(h.first.constData(), h.first.size()), QByteArray(h.second.constData(), h.second.size())});
    ++requestCounts_[r.path];
    const QByteArray body = request.body();
    r.body = QByteArray(body.constData(), body.size());

    HttpResponse response;
    if (r.body.size() > maxBodyBytes)
        response = HttpResponse::envelope(false, QStringLiteral("Request body too large (limit %1 bytes)").arg(maxBodyBytes),
                                          QJsonValue::Null, 413);
    else
        response = dispatch(r);

    int delayMs = 0;
    auto fault = faults_.find(r.path);
    if (fault != faults_.end()) {
        if (fault->status)
            response.status = *fault->status;
        if (fault->body) {
            response.body = *fault->body;
            response.contentType = fault->contentType;
        }
        delayMs = fault->delayMs;
        if (fault->remaining > 0 && --fault->remaining == 0)
            faults_.erase(fault);
    }
    qCDebug(lcHttp).noquote() << name_ << r.method << r.path << "->" << response.status;

    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto send = [responder, response]() {
        QList<QPair<QByteArray, QByteArray>> headers = response.headers;
        headers.prepend(qMakePair(QByteArray("Content-Type"), response.contentType));
        responder->writeStatusLine(QHttpServerResponder::StatusCode(response.status));
        for (const auto &h : headers)
            responder->writeHeader(h.first, h.second);
        responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
        responder->writeBody(response.body);
    };
    if (delayMs <= 0) {
        send();
        return true;
    }
    // A late answer goes out only while the client is still connected.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(delayMs, this, [alive, send]() {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            send();
    });
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace orvane::reference
