#pragma once

#include "api/api_client.h"
#include "models/channel_model.h"

namespace orvane {

// Channel lists from the content server.
class ChannelApi
{
public:
    explicit ChannelApi(OrvaneApiClient *client) : client_(client) { }
    // GETs `url` (the default channel list when blank); on success `data` is a QList<ChannelModel>
    // ordered by sort key.
    QCoro::Task<ResponseModel> get(QString url = {});
    // The channels of a list answer's data (its `channels` member when it is an object), in order.
    static QList<ChannelModel> readChannelList(const QJsonValue &data);

private:
    OrvaneApiClient *client_;
};

} // namespace orvane
