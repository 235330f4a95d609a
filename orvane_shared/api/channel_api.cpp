#include "api/channel_api.h"

namespace orvane {

using L = QLatin1StringView;

QCoro::Task<ResponseModel> ChannelApi::get(QString url)
{
    QString target = url.trimmed();
    if (target.isEmpty())
        target = client_->endpoints().contentBaseUrl + QStringLiteral("/v1/channel/get");
    ResponseModel result = co_await client_->get(target);
    if (!result.status)
        co_return result;
    QJsonValue taken = result.rawData().value_or(QJsonValue());
    if (taken.isObject())
        taken = taken.toObject().value(L("channels"));
    QList<ChannelModel> channels;
    if (taken.isArray()) {
        const JsonPath root = JsonPath::root(L("data"));
        channels = sortChannels(readRecordList<ChannelModel>(taken.toArray(), &root));
    }
    result.data = QVariant::fromValue(channels);
    co_return result;
}

} // namespace orvane
