#pragma once

#include "models/json_fields.h"
#include "models/link_model.h"

namespace orvane {

// One TV channel.
struct ChannelModel
{
    std::optional<QString> logo;
    std::optional<QString> name;
    std::optional<qint64> sort;
    std::optional<QList<LinkModel>> streams;

    static ChannelModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const ChannelModel &) const = default;
};

// Orders channels by `sort`, a channel without one taking its position in `channels` (0-based) as its
// key. Channels with equal keys keep the server's order.
QList<ChannelModel> sortChannels(QList<ChannelModel> channels);

} // namespace orvane
