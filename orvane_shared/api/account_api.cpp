/*
 * Sends the account requests as CBOR maps through client_ and turns the account objects in
 * successful replies into AccountModel values. Replies with a false status go back to the caller
 * as they came, while a successful login reply without its tokens raises RecordFormatError.
 * Registration runs on into login, the one place where tokens are saved. The coroutines take their
 * strings by value, because a reference could outlive its string across a co_await.
 */
#include "api/account_api.h"

namespace orvane {

using L = QLatin1StringView;

// The path comes without a leading slash: "login" gives the base address followed by
// "/api/user/login".
QString AccountApi::url(QLatin1StringView path) const
{
    return client_->endpoints().accountBaseUrl + QLatin1StringView("/api/user/") + path;
}

QCoro::Task<ResponseModel> AccountApi::login(QString deviceId, QString deviceModel, QString username, QString password, QString platform)
{
    QCborMap body;
    body.insert(QStringLiteral("name"), username);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("device_model"), deviceModel);
    body.insert(QStringLiteral("device_id"), deviceId);
    body.insert(QStringLiteral("platform"), platform);
    ResponseModel result = co_await client_->post(url(L("login")), std::move(body));

    const std::optional<QJsonValue> data = result.rawData();
    // A successful reply whose data is absent or not an object skips this block: no tokens are
    // saved and the result is returned unchanged.
    if (result.status && data && data->isObject()) {
        const QJsonObject object = data->toObject();
        const JsonPath root = JsonPath::root(L("data"));
        const JsonFields fields(object, &root);
        const std::optional<QString> access = fields.text(L("access_token"));
        const std::optional<QString> refresh = fields.text(L("refresh_token"));
        // Both tokens are checked before either is saved, so half a pair is never stored. If both
        // are missing, the error names access_token.
        if (!access || !refresh) {
            const JsonPath missing = root.child(!access ? L("access_token") : L("refresh_token"));
            throw RecordFormatError(QStringLiteral("Missing text at \"%1\"").arg(missing.toString()));
        }
        // The tokens are stored before the account is read, so they stay saved even if reading
        // auth then throws.
        co_await client_->saveTokens(*access, *refresh);
        const JsonPath authPath = root.child(L("auth"));
        const QJsonValue auth = object.value(L("auth"));
        if (!auth.isObject())
            throwWrongType(&authPath, L("object"), auth);
        result.data = QVariant::fromValue(AccountModel::fromJson(auth.toObject(), &authPath));
    }
    co_return result;
}

QCoro::Task<ResponseModel> AccountApi::registerAccount(QString deviceId, QString deviceModel, QString username, QString password,
                                                       QString platform)
{
    QCborMap body;
    body.insert(QStringLiteral("name"), username);
    body.insert(QStringLiteral("password"), password);
    ResponseModel result = co_await client_->post(url(L("register")), std::move(body));
    // A refused registration ends here without a login attempt. After an accepted one, the caller
    // gets the login's result, including its failure.
    if (!result.status)
        co_return result;
    co_return co_await login(std::move(deviceId), std::move(deviceModel), std::move(username), std::move(password), std::move(platform));
}

QCoro::Task<ResponseModel> AccountApi::logout(QString deviceId)
{
    QCborMap body;
    body.insert(QStringLiteral("device_id"), deviceId);
    co_return co_await client_->post(url(L("logout")), std::move(body));
}

QCoro::Task<ResponseModel> AccountApi::deviceProfile(QString deviceId)
{
    QCborMap body;
    body.insert(QStringLiteral("device_id"), deviceId);
    ResponseModel result = co_await client_->post(url(L("device-profile")), std::move(body));
    const std::optional<QJsonValue> data = result.rawData();
    if (result.status && data && data->isObject()) {
        // Here the account is the data object itself, not a nested auth as in login, so error
        // paths start at the root.
        const JsonPath root = JsonPath::root(L("data"));
        result.data = QVariant::fromValue(AccountModel::fromJson(data->toObject(), &root));
    }
    co_return result;
}

QCoro::Task<ResponseModel> AccountApi::removeDevice(QString deviceId)
{
    QCborMap body;
    body.insert(QStringLiteral("device_id"), deviceId);
    // Goes out as a PATCH, unlike the other requests here, which are POSTs.
    co_return co_await client_->patch(url(L("remove-device")), std::move(body));
}

} // namespace orvane
