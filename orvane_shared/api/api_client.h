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

// The one client through which every request to the account server and the content server goes.
// It adds the fixed headers and the bearer token and folds every outcome into a ResponseModel; the
// only exception it lets through is ApiSessionExpiredException, after forgetting the stored tokens.
class OrvaneApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30000};

    OrvaneApiClient(QNetworkAccessManager *http, SessionStore *store, OrvaneEndpoints endpoints,
                    QString accessCode = build::accessCode(), QObject *parent = nullptr);

    const OrvaneEndpoints &endpoints() const { return endpoints_; }

    // A request that has not finished after this long is a transport failure ("Error -> Error").
    void setTransferTimeout(std::chrono::milliseconds timeout) { transferTimeout_ = timeout; }
    std::chrono::milliseconds transferTimeout() const { return transferTimeout_; }

    QCoro::Task<ResponseModel> get(QString url, std::optional<QueryParams> params = std::nullopt);
    QCoro::Task<ResponseModel> post(QString url, QCborMap body);
    QCoro::Task<ResponseModel> patch(QString url, QCborMap body);
    QCoro::Task<ResponseModel> request(RequestMethod method, QString url,
                                       std::optional<QCborMap> body = std::nullopt,
                                       std::optional<QueryParams> params = std::nullopt);

    QCoro::Task<> saveTokens(QString access, QString refresh);
    QCoro::Task<> clearSession();

    // The fixed headers sent with every request, in order.
    QList<std::pair<QByteArray, QByteArray>> fixedHeaders() const;

private:
    static QString messageFrom(const std::optional<QJsonValue> &body);

    QNetworkAccessManager *http_;
    SessionStore *store_;
    OrvaneEndpoints endpoints_;
    QByteArray accessCode_;
    std::chrono::milliseconds transferTimeout_ = defaultTransferTimeout;
};

} // namespace orvane
