/*
 * Runs an HTTP or HTTPS server on the loopback address that copies each request into a list and
 * lets a replaceable handler choose the reply. A test calls start(), gives baseUrl() to its
 * client, and reads the recorded requests afterwards. Depending on the reply, the answer goes out
 * at once, after a timer, or not at all.
 */
#include "test_http_server.h"

#include <QTimer>
#include <memory>

#include <QFile>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>

namespace orvane::test {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // When a header was sent more than once, the first one received wins.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TestHttpServer::TestHttpServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Without a default, a test that sets no handler would call an empty std::function, which
    // throws.
    answer(CannedReply::json(200, R"({"status":true,"message":"ok","data":null})"));
}

bool TestHttpServer::start(const QString &certPath, const QString &keyPath, quint16 port)
{
    if (!certPath.isEmpty()) {
        QFile certFile(certPath), keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        // TLS must be set up before listen(), which decides between a TLS and a plain listener.
        // The key is read as RSA, so a key of another kind does not load.
        sslSetup(QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Rsa));
        https_ = true;
    }
    // Port 0 lets the system pick a free port. listen() returns the port it bound, or 0 on
    // failure, so port_ doubles as the success flag.
    port_ = listen(QHostAddress::LocalHost, port);
    return port_ != 0;
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(https_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

void TestHttpServer::answer(CannedReply reply)
{
    handler_ = [reply](const RecordedRequest &) { return reply; };
}

bool TestHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest r;
    r.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    r.path = request.url().path();
    r.query = request.url().query(QUrl::FullyEncoded);
    // Deep copies: the server's views point into its parse buffer, which the next request reuses.
    for (const auto &h : request.headers())
        r.headers.append({QByteArray(h.first.constData(), h.first.size()), QByteArray(h.second.constData(), h.second.size())});
    const QByteArray body = request.body();
    r.body = QByteArray(body.constData(), body.size());
    // Recorded before the handler runs, so requests() already includes this request when the
    // handler looks, and silent replies are recorded too.
    requests_.append(r);

    const CannedReply reply = handler_(r);
    if (reply.neverAnswer)
        return true; // the socket stays open and silent until the client gives up
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!reply.headers.isEmpty()) {
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader("Content-Type", reply.contentType);
        // Written piece by piece, the response needs its length stated by hand.
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        for (const auto &[name, value] : reply.headers)
            responder.writeHeader(name, value);
        responder.writeBody(reply.body);
        return true;
    }
    if (reply.delayMs > 0) {
        // The responder can only be moved, so a shared pointer holds it for the timer's lambda and
        // keeps it alive after this method returns.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QTimer::singleShot(reply.delayMs, this,
                           [held, reply] { held->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status)); });
        return true;
    }
    responder.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    return true;
}

void TestHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // handleRequest() returns true on every path, so this 404 is only the fallback that the base
    // class requires.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace orvane::test
