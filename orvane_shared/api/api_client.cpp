#include "api/api_client.h"

#include "logging.h"
#include "models/json_fields.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QUrlQuery>

#include <memory>

namespace orvane {

namespace {

struct DeleteLater
{
    void operator()(QObject *o) const { o->deleteLater(); }
};

QUrl buildUrl(const QString &url, const std::optional<QueryParams> &params)
{
    QUrl u(url);
    if (!params || params->isEmpty())
        return u;
    // Encode keys and values fully, so that "+", "&" and "=" inside a value reach the server intact.
    QByteArray query = u.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[key, value] : *params) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    u.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return u;
}

QByteArray verbFor(RequestMethod method)
{
    switch (method) {
    case RequestMethod::get: return "GET";
    case RequestMethod::post: return "POST";
    case RequestMethod::put: return "PUT";
    case RequestMethod::patch: return "PATCH";
    case RequestMethod::delete_: return "DELETE";
    }
    return "GET";
}

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json") || mime == "text/json";
}

ResponseModel transportFailure()
{
    return ResponseModel{false, QStringLiteral("Error -> Error"), {}};
}

} // namespace

OrvaneApiClient::OrvaneApiClient(QNetworkAccessManager *http, SessionStore *store, OrvaneEndpoints endpoints,
                                 QString accessCode, QObject *parent)
    : QObject(parent)
    , http_(http)
    , store_(store)
    , endpoints_(std::move(endpoints))
    , accessCode_(accessCode.toUtf8())
{
    // Every request goes to the one server it names; TLS certificates are always verified (no handler
    // ignores SSL errors), and redirects never move a request to plain HTTP.
    http_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QList<std::pair<QByteArray, QByteArray>> OrvaneApiClient::fixedHeaders() const
{
    return {{"access-code", accessCode_}, {"Accept", "application/json"}, {"Content-Type", "application/json"}};
}

QCoro::Task<ResponseModel> OrvaneApiClient::get(QString url, std::optional<QueryParams> params)
{
    co_return co_await request(RequestMethod::get, std::move(url), std::nullopt, std::move(params));
}

QCoro::Task<ResponseModel> OrvaneApiClient::post(QString url, QCborMap body)
{
    co_return co_await request(RequestMethod::post, std::move(url), std::move(body));
}

QCoro::Task<ResponseModel> OrvaneApiClient::patch(QString url, QCborMap body)
{
    co_return co_await request(RequestMethod::patch, std::move(url), std::move(body));
}

QCoro::Task<> OrvaneApiClient::saveTokens(QString access, QString refresh)
{
    co_await store_->saveTokens(std::move(access), std::move(refresh));
}

QCoro::Task<> OrvaneApiClient::clearSession() { co_await store_->clear(); }

QString OrvaneApiClient::messageFrom(const std::optional<QJsonValue> &body)
{
    if (body && body->isObject()) {
        const QJsonValue m = body->toObject().value(QLatin1StringView("message"));
        if (m.isString())
            return m.toString();
    }
    return QStringLiteral("Sessions expired");
}

QCoro::Task<ResponseModel> OrvaneApiClient::request(RequestMethod method, QString url,
                                                     std::optional<QCborMap> body,
                                                     std::optional<QueryParams> params)
{
    QPointer<OrvaneApiClient> guard(this);
    QNetworkRequest req(buildUrl(url, params));
    for (const auto &[name, value] : fixedHeaders())
        req.setRawHeader(name, value);
    req.setTransferTimeout(int(transferTimeout_.count()));

    // The token is read anew for every request, so sign-in and sign-out apply to the next one.
    const std::optional<QString> token = co_await store_->getAccessToken();
    if (!guard)
        co_return transportFailure();
    if (token)
        req.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    const QByteArray payload = body ? toJsonBytes(*body) : QByteArray();
    QNetworkReply *raw = nullptr;
    if (method == RequestMethod::get && !body)
        raw = http_->get(req);
    else
        raw = http_->sendCustomRequest(req, verbFor(method), payload);
    // Replies are released with deleteLater: deleting one synchronously after a time-out abort crashes.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    co_await reply.get();
    if (!guard)
        co_return transportFailure();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 100 are transport failures (refused, DNS, TLS, time-out, dropped connection):
    // whatever status line arrived, no usable answer did.
    const bool transportError = error != QNetworkReply::NoError && int(error) < 100;
    if (!statusAttr.isValid() || transportError) {
        qCDebug(lcApi) << "request failed:" << reply->url().path() << reply->errorString();
        co_return transportFailure();
    }
    const int status = statusAttr.toInt();

    const QByteArray bytes = reply->readAll();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    QJsonParseError parseError{};
    const QJsonDocument doc = bytes.trimmed().isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(bytes, &parseError);
    const bool parsed = !bytes.trimmed().isEmpty() && parseError.error == QJsonParseError::NoError;
    std::optional<QJsonValue> json;
    if (parsed)
        json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());

    // HTTP 401 from any endpoint ends the session, whatever the body.
    if (status == 401) {
        const QString message = messageFrom(json);
        co_await store_->clear();
        throw ApiSessionExpiredException(message);
    }
    if (status > 500)
        co_return transportFailure();

    const QString statusText = QStringLiteral("Error -> %1").arg(status);
    if (!parsed && !bytes.trimmed().isEmpty() && isJsonContentType(contentType)) {
        // A body announced as JSON that does not decode is no usable answer.
        co_return transportFailure();
    }
    if (json && json->isObject()) {
        const QJsonObject object = json->toObject();
        ResponseModel result;
        result.status = object.value(QLatin1StringView("status")) == QJsonValue(true);
        const QJsonValue message = object.value(QLatin1StringView("message"));
        if (message.isString())
            result.message = message.toString();
        else if (message.isUndefined() || message.isNull())
            result.message = statusText;
        else
            co_return transportFailure();
        const QJsonValue data = object.value(QLatin1StringView("data"));
        if (!data.isUndefined() && !data.isNull())
            result.data = QVariant::fromValue(data);
        co_return result;
    }
    // A JSON array, plain text or an empty body.
    ResponseModel result{false, statusText, {}};
    result.data = json ? QVariant::fromValue(*json) : QVariant::fromValue(QJsonValue(QString::fromUtf8(bytes)));
    co_return result;
}

} // namespace orvane
