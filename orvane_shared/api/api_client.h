#pragma once

#include "constants/orvane_endpoints.h"
#include "models/response_model.h"
#include "session/session_store.h"

#include <QCborMap>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <optional>
#include <utility>

namespace orvane {

enum class RequestMethod { get, post, put, patch, delete_ };

// Query parameters, sent URL-encoded in this order.
using QueryParams = QList<std::pair<QString, QString>>;

// Reads a long successful answer straight from its bytes (on the thread pool) into the
// ResponseModel the general path would make, or gives nothing to leave the answer to the general
// path: see OrvaneApiClient::request. Given the answer's bytes and its HTTP status.
using AnswerReader = std::optional<ResponseModel> (*)(const QByteArray &body, int httpStatus);

// The one client through which every request to the account server and the content server goes.
// It adds the fixed headers and the bearer token and folds every outcome into a ResponseModel; the
// only exception it lets through is ApiSessionExpiredException, after forgetting the stored tokens.
// Secrets stay with their hosts: redirects are followed by hand, and a hop to another origin carries
// neither the token nor the access code. Answers are bounded in size and time.
class OrvaneApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30000};
    // However an answer trickles in, a call ends after this long.
    static constexpr std::chrono::milliseconds defaultDeadline{60000};
    // Answers larger than this (announced or received) are refused.
    static constexpr qint64 defaultMaxBodyBytes = 16LL * 1024 * 1024;
    // Redirects followed per call.
    static constexpr int maxRedirects = 5;

    OrvaneApiClient(QNetworkAccessManager *http, SessionStore *store, OrvaneEndpoints endpoints, QString accessCode = build::accessCode(),
                    QObject *parent = nullptr);

    const OrvaneEndpoints &endpoints() const { return endpoints_; }

    // A request that has not finished after this long is a transport failure ("Error -> Error").
    void setTransferTimeout(std::chrono::milliseconds timeout) { transferTimeout_ = timeout; }
    std::chrono::milliseconds transferTimeout() const { return transferTimeout_; }
    void setDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
    void setMaxBodyBytes(qint64 bytes) { maxBodyBytes_ = bytes; }

    // Whether the session's secrets (the bearer token, the access code) may go to this address: to
    // the two service origins, to any origin over https, and over plain http to this machine only.
    bool mayCarrySecrets(const QUrl &url) const;
    // Whether the address is on one of the two service origins.
    bool isServiceOrigin(const QUrl &url) const;

    QCoro::Task<ResponseModel> get(QString url, std::optional<QueryParams> params = std::nullopt);
    QCoro::Task<ResponseModel> post(QString url, QCborMap body, AnswerReader quickReader = nullptr);
    QCoro::Task<ResponseModel> patch(QString url, QCborMap body);
    // `quickReader`, when given, reads answers of at least offThreadBytes that are not 401 or a
    // server failure; where it gives nothing, the answer is decoded as every other one is.
    QCoro::Task<ResponseModel> request(RequestMethod method, QString url, std::optional<QCborMap> body = std::nullopt,
                                       std::optional<QueryParams> params = std::nullopt, AnswerReader quickReader = nullptr);

    QCoro::Task<> saveTokens(QString access, QString refresh);
    QCoro::Task<> clearSession();

    // An answer's envelope, {"status", "message", "data"}: status is true only for JSON true, a
    // missing or null message reads as "Error -> <HTTP status>", a null data as none. Nothing when
    // the message is of another type: no usable answer.
    static std::optional<ResponseModel> readEnvelope(const QJsonObject &object, int httpStatus);
    static QString statusText(int httpStatus);

    // The fixed headers sent with every request, in order.
    QList<std::pair<QByteArray, QByteArray>> fixedHeaders() const;

Q_SIGNALS:
    // A service origin answered 401 to the session's current token: the tokens are gone and the
    // session is over. Emitted once per session, whoever made the request.
    void sessionExpired();

private:
    static QString messageFrom(const std::optional<QJsonValue> &body);

    QNetworkAccessManager *http_;
    SessionStore *store_;
    OrvaneEndpoints endpoints_;
    QByteArray accessCode_;
    std::chrono::milliseconds transferTimeout_ = defaultTransferTimeout;
    std::chrono::milliseconds deadline_ = defaultDeadline;
    qint64 maxBodyBytes_ = defaultMaxBodyBytes;
    // The token whose end was last reported.
    QString expiredToken_;
};

} // namespace orvane
