#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QtGlobal>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace orvane::test {

// A request as the server received it.
struct RecordedRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;
    QString query; // as sent, percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name); null when the header was not sent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// What the server answers.
struct CannedReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool neverAnswer = false; // keep the connection open and say nothing
    int delayMs = 0; // answer this much later
    QList<std::pair<QByteArray, QByteArray>> headers; // besides Content-Type (a Location, say)

    static CannedReply json(int status, const QByteArray &body) { return {status, body, "application/json", false, 0, {}}; }
    static CannedReply text(int status, const QByteArray &body) { return {status, body, "text/plain", false, 0, {}}; }
    static CannedReply silence() { return {200, {}, {}, true, 0, {}}; }
};

// A real HTTP server on 127.0.0.1 (a free port) that records every request and answers each with
// what its handler returns (by default an empty success envelope).
class TestHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<CannedReply(const RecordedRequest &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    // Listens on 127.0.0.1 (on a free port unless one is given); with a certificate and key (PEM
    // files) it speaks HTTPS.
    bool start(const QString &certPath = {}, const QString &keyPath = {}, quint16 port = 0);

    QString baseUrl() const;
    quint16 port() const { return port_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Answers every request with the same reply.
    void answer(CannedReply reply);

    const QList<RecordedRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

protected:
    // Qt 6.8 hands the handlers a responder for the request; earlier versions its socket.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    bool handleRequest(const QHttpServerRequest &request, QHttpServerResponder &responder) override;
    void missingHandler(const QHttpServerRequest &request, QHttpServerResponder &responder) override;
#else
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;
#endif

private:
    void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder);

    Handler handler_;
    QList<RecordedRequest> requests_;
    quint16 port_ = 0;
    bool https_ = false;
    // Requests left unanswered on purpose, kept open until the server goes.
    QList<std::shared_ptr<QHttpServerResponder>> silent_;
};

} // namespace orvane::test
