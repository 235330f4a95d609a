/*
 * Asks the content server for one platform's configuration and replaces the JSON in a successful
 * answer with a ConfigModel.
 */
#include "api/config_api.h"

namespace orvane {

QCoro::Task<ResponseModel> ConfigApiService::get(QString platform)
{
    const QString url = client_->endpoints().contentBaseUrl + QStringLiteral("/v1/config/get");
    ResponseModel result = co_await client_->get(url, QueryParams{{QStringLiteral("platform"), platform}});
    const std::optional<QJsonValue> data = result.rawData();
    // A failure, or data that is not an object, is returned as received.
    if (result.status && data && data->isObject()) {
        const JsonPath root = JsonPath::root(QLatin1StringView("data"));
        result.data = QVariant::fromValue(ConfigModel::fromJson(data->toObject(), &root));
    }
    co_return result;
}

} // namespace orvane
