/*
 * Fetches a channel list through the shared client, then turns a successful answer's raw JSON into
 * sorted records by handing readChannelList to readListData.
 */
#include "api/channel_api.h"

#include "api/off_thread.h"

namespace orvane {

using L = QLatin1StringView;

QCoro::Task<ResponseModel> ChannelApi::get(QString url)
{
    QString target = url.trimmed();
    if (target.isEmpty())
        target = client_->endpoints().contentBaseUrl + QStringLiteral("/v1/channel/get");
    ResponseModel result = co_await client_->get(target);
    // A failed answer goes back with its data as received.
    if (!result.status)
        co_return result;
    QJsonValue data = result.rawData().value_or(QJsonValue());
    result.data = QVariant(); // `data` holds the answer's last reference from here
    result.data = co_await readListData(std::move(data), &readChannelList);
    co_return result;
}

QList<ChannelModel> ChannelApi::readChannelList(const QJsonValue &data)
{
    const QJsonValue taken = data.isObject() ? data.toObject().value(L("channels")) : data;
    if (!taken.isArray())
        return {};
    // The root path follows the shape received: data.channels for an object, data for a bare
    // array.
    const JsonPath root = JsonPath::root(data.isObject() ? L("data.channels") : L("data"));
    return sortChannels(readRecordList<ChannelModel>(taken.toArray(), &root));
}

} // namespace orvane
