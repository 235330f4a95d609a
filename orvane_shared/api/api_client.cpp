#include "api/api_client.h"

#include "api/off_thread.h"
#include "api/reply_limits.h"
#include "logging.h"
#include "models/json_fields.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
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
    case RequestMethod::get:
        return "GET";
    case RequestMethod::post:
        return "POST";
    case RequestMethod::put:
        return "PUT";
    case RequestMethod::patch:
        return "PATCH";
    case RequestMethod::delete_:
        return "DELETE";
    }
    return "GET";
}

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json") || mime == "text/json";
}

ResponseModel transportFailure() { return ResponseModel{false, QStringLiteral("Error -> Error"), {}}; }

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1StringView("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && port(a) == port(b);
}

bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback());
}

} // namespace

OrvaneApiClient::OrvaneApiClient(QNetworkAccessManager *http, SessionStore *store, OrvaneEndpoints endpoints, QString accessCode,
                                 QObject *parent)
    : QObject(parent), http_(http), store_(store), endpoints_(std::move(endpoints)), accessCode_(accessCode.toUtf8())
{
    // TLS certificates are always verified (no handler ignores SSL errors). Redirects are followed by
    // request() itself, so that it decides which headers each hop carries.
    http_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool OrvaneApiClient::isServiceOrigin(const QUrl &url) const
{
    return sameOrigin(url, QUrl(endpoints_.accountBaseUrl)) || sameOrigin(url, QUrl(endpoints_.contentBaseUrl));
}

bool OrvaneApiClient::mayCarrySecrets(const QUrl &url) const
{
    if (isServiceOrigin(url))
        return true;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1StringView("https") || (scheme == QLatin1StringView("http") && isLoopbackHost(url.host()));
}

QList<std::pair<QByteArray, QByteArray>> OrvaneApiClient::fixedHeaders() const
{
    return {{"access-code", accessCode_}, {"Accept", "application/json"}, {"Content-Type", "application/json"}};
}

QCoro::Task<ResponseModel> OrvaneApiClient::get(QString url, std::optional<QueryParams> params)
{
    co_return co_await request(RequestMethod::get, std::move(url), std::nullopt, std::move(params));
}

QCoro::Task<ResponseModel> OrvaneApiClient::post(QString url, QCborMap body, AnswerReader quickReader)
{
    co_return co_await request(RequestMethod::post, std::move(url), std::move(body), std::nullopt, quickReader);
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

QString OrvaneApiClient::statusText(int httpStatus) { return QStringLiteral("Error -> %1").arg(httpStatus); }

std::optional<ResponseModel> OrvaneApiClient::readEnvelope(const QJsonObject &object, int httpStatus)
{
    ResponseModel result;
    result.status = object.value(QLatin1StringView("status")) == QJsonValue(true);
    const QJsonValue message = object.value(QLatin1StringView("message"));
    if (message.isString())
        result.message = message.toString();
    else if (message.isUndefined() || message.isNull())
        result.message = statusText(httpStatus);
    else
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1StringView("data"));
    if (!data.isUndefined() && !data.isNull())
        result.data = QVariant::fromValue(data);
    return result;
}

QCoro::Task<ResponseModel> OrvaneApiClient::request(RequestMethod method, QString url, std::optional<QCborMap> body,
                                                    std::optional<QueryParams> params, AnswerReader quickReader)
{
    QPointer<OrvaneApiClient> guard(this);
    QUrl target = buildUrl(url, params);
    const QUrl first = target;

    // The token is read anew for every request, so sign-in and sign-out apply to the next one.
    const std::optional<QString> token = co_await store_->getAccessToken();
    if (!guard)
        co_return transportFailure();

    QByteArray verb = verbFor(method);
    QByteArray payload = body ? toJsonBytes(*body) : QByteArray();
    bool withBody = body.has_value();
    // Secrets go only to the first origin, and only while every hop stayed on it.
    bool onFirstOrigin = true;
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    for (int hop = 0;; ++hop) {
        QNetworkRequest req(target);
        onFirstOrigin = onFirstOrigin && sameOrigin(target, first);
        const bool secrets = onFirstOrigin && mayCarrySecrets(target);
        for (const auto &[name, value] : fixedHeaders())
            if (secrets || name != "access-code")
                req.setRawHeader(name, value);
        if (token && secrets)
            req.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        req.setTransferTimeout(int(transferTimeout_.count()));
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

        QNetworkReply *raw = nullptr;
        if (verb == "GET" && !withBody)
            raw = http_->get(req);
        else
            raw = http_->sendCustomRequest(req, verb, payload);
        // Replies are released with deleteLater: deleting one synchronously after a time-out abort crashes.
        reply.reset(raw);

        // Limits: an answer announced or grown beyond the cap, or a call past its deadline (over all
        // its hops), is cut off.
        const auto left = deadline_ - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        const ReplyLimits limits(raw, maxBodyBytes_, left);

        co_await reply.get();
        if (!guard)
            co_return transportFailure();
        if (limits.cut() != ReplyLimits::Cut::none) {
            qCWarning(lcApi).noquote() << (limits.cut() == ReplyLimits::Cut::tooLarge
                                               ? QStringLiteral("answer refused: larger than %1 bytes").arg(maxBodyBytes_)
                                               : QStringLiteral("answer refused: not complete within %1 ms").arg(deadline_.count()))
                                       << target.path();
            co_return transportFailure();
        }

        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        if (!redirect)
            break;
        const QUrl next = target.resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
        const QString scheme = next.scheme().toLower();
        // Never from https to plain http, never to another kind of address, and not for ever.
        if (hop >= maxRedirects || !next.isValid() || next.host().isEmpty()
            || (scheme != QLatin1StringView("https") && scheme != QLatin1StringView("http"))
            || (target.scheme().toLower() == QLatin1StringView("https") && scheme != QLatin1StringView("https"))) {
            qCDebug(lcApi) << "redirect not followed:" << target.path();
            co_return transportFailure();
        }
        // As browsers do: 303 (and 301/302 after a POST) continue as a GET without a body.
        if (code == 303 || ((code == 301 || code == 302) && verb == "POST")) {
            verb = "GET";
            payload.clear();
            withBody = false;
        }
        target = next;
    }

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
    if (quickReader && status != 401 && status <= 500 && bytes.size() >= offThreadBytes) {
        // A long list answer read straight into records, in one step on another thread.
        std::optional<ResponseModel> quick = co_await offThread([bytes, quickReader, status] { return quickReader(bytes, status); });
        if (!guard)
            co_return transportFailure();
        if (quick)
            co_return std::move(*quick);
    }
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    QJsonParseError parseError{};
    QJsonDocument doc;
    const bool empty = bytes.trimmed().isEmpty();
    if (!empty && bytes.size() >= offThreadBytes) {
        // A long answer (a day's matches) is decoded on another thread: the window keeps drawing.
        std::tie(doc, parseError) = co_await offThread([bytes] {
            QJsonParseError e{};
            QJsonDocument d = QJsonDocument::fromJson(bytes, &e);
            return std::pair(d, e);
        });
        if (!guard)
            co_return transportFailure();
    } else if (!empty) {
        doc = QJsonDocument::fromJson(bytes, &parseError);
    }
    const bool parsed = !empty && parseError.error == QJsonParseError::NoError;
    std::optional<QJsonValue> json;
    if (parsed)
        json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());

    // HTTP 401 from the service ends the session, whatever the body, when it answers the token that
    // is still current; an answer about a token replaced since (a late answer to an older session),
    // or a 401 from another origin, is an ordinary failure.
    if (status == 401 && isServiceOrigin(target)) {
        const QString message = messageFrom(json);
        const std::optional<QString> current = co_await store_->getAccessToken();
        if (!guard)
            co_return transportFailure();
        if (current == token) {
            // Several requests may meet the same end at once: the first one reports it.
            const bool first = token && expiredToken_ != *token;
            if (token)
                expiredToken_ = *token;
            co_await store_->clear();
            if (guard && first)
                Q_EMIT sessionExpired();
            throw ApiSessionExpiredException(message);
        }
        co_return ResponseModel{false, message, {}};
    }
    if (status > 500)
        co_return transportFailure();

    if (!parsed && !bytes.trimmed().isEmpty() && isJsonContentType(contentType)) {
        // A body announced as JSON that does not decode is no usable answer.
        co_return transportFailure();
    }
    if (json && json->isObject()) {
        std::optional<ResponseModel> result = readEnvelope(json->toObject(), status);
        co_return result ? std::move(*result) : transportFailure();
    }
    // A JSON array, plain text or an empty body.
    ResponseModel result{false, statusText(status), {}};
    result.data = json ? QVariant::fromValue(*json) : QVariant::fromValue(QJsonValue(QString::fromUtf8(bytes)));
    co_return result;
}

} // namespace orvane
