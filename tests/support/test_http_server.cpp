#include "test_http_server.h"

#include <QTimer>
#include <memory>

#include <QFile>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

namespace orvane::test {

// When a header was sent more than once, the first one wins; the others can still be read from
// `headers`. To tell a header with an empty value from a missing one, ask hasHeader().
QByteArray RecordedRequest::header(const QByteArray &name) const
{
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
    // Sets a handler from the start, because calling an empty std::function would throw on the
    // first request.
    answer(CannedReply::json(200, R"({"status":true,"message":"ok","data":null})"));
}

bool TestHttpServer::start(const QString &certPath, const QString &keyPath, quint16 port)
{
    QSslCertificate certificate;
    QSslKey key;
    if (!certPath.isEmpty()) {
        QFile certFile(certPath), keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        certificate = QSslCertificate(certFile.readAll());
        // The key must be RSA; a key of another algorithm gives a null QSslKey here, and start()
        // does not check for that.
        key = QSslKey(keyFile.readAll(), QSsl::Rsa);
        https_ = true;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 serves on listening sockets it is given; a QSslServer speaks HTTPS.
    QTcpServer *listener = nullptr;
    if (https_) {
        auto *secure = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        secure->setSslConfiguration(configuration);
        listener = secure;
    } else {
        listener = new QTcpServer(this);
    }
    // bind() takes only a server that is already listening, so listen() comes first. With port 0
    // the system picks the port, which is why it is read back afterwards.
    if (!listener->listen(QHostAddress::LocalHost, port) || !bind(listener))
        return false;
    port_ = listener->serverPort();
#else
    // The certificate has to be set before listen(), which decides there whether to open a TLS
    // server.
    if (https_)
        sslSetup(certificate, key);
    port_ = listen(QHostAddress::LocalHost, port);
#endif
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

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
bool TestHttpServer::handleRequest(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    // Returning true tells Qt that the request is taken, even when the reply comes later or stays
    // out, so missingHandler() is not called for it.
    answer(request, std::move(responder));
    return true;
}

void TestHttpServer::missingHandler(const QHttpServerRequest &, QHttpServerResponder &responder)
{
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}
#else
bool TestHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    answer(request, makeResponder(request, socket));
    return true;
}

void TestHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
#endif

void TestHttpServer::answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    RecordedRequest r;
    r.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    r.path = request.url().path();
    r.query = request.url().query(QUrl::FullyEncoded);
    // Deep copies: the server's views point into its parse buffer, which the next request reuses.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const QHttpHeaders headers = request.headers();
    for (qsizetype i = 0; i < headers.size(); ++i)
        r.headers.append({QByteArray(headers.nameAt(i).data(), headers.nameAt(i).size()), headers.valueAt(i).toByteArray()});
#else
    for (const auto &h : request.headers())
        r.headers.append({QByteArray(h.first.constData(), h.first.size()), QByteArray(h.second.constData(), h.second.size())});
#endif
    const QByteArray body = request.body();
    r.body = QByteArray(body.constData(), body.size());
    // Recorded before the handler runs, so a handler can already count this request in requests(),
    // and unanswered ones are listed too.
    requests_.append(r);

    const CannedReply reply = handler_(r);
    // A responder can be moved but not copied. Shared ownership lets the copyable `send` and the
    // list of silent requests keep it alive after this call returns.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (reply.neverAnswer) {
        silent_.append(held); // the socket stays open and silent until the client gives up
        return;
    }
    const auto send = [held, reply] {
        if (reply.headers.isEmpty()) {
            held->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
            return;
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QHttpHeaders headers;
        headers.append(QHttpHeaders::WellKnownHeader::ContentType, reply.contentType);
        for (const auto &[name, value] : reply.headers)
            headers.append(QAnyStringView(name), QAnyStringView(value));
        held->write(reply.body, headers, QHttpServerResponder::StatusCode(reply.status));
#else
        held->writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        held->writeHeader("Content-Type", reply.contentType);
        // These low-level calls add no length of their own, and without one a client on a
        // kept-alive connection could not tell where the body ends.
        held->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        for (const auto &[name, value] : reply.headers)
            held->writeHeader(name, value);
        held->writeBody(reply.body);
#endif
    };
    // `this` is the timer's context, so a reply still waiting when the server is destroyed is
    // dropped.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, send);
    else
        send();
}

} // namespace orvane::test
