#pragma once

#include "api/api_client.h"
#include "models/channel_model.h"

namespace orvane {

// Channel lists from the content server.
class ChannelApi
{
public:
    explicit ChannelApi(OrvaneApiClient *client) : client_(client) {}
    // GETs `url` (the default channel list when blank); on success `data` is a QList<ChannelModel>
    // ordered by sort key.
    QCoro::Task<ResponseModel> get(QString url = {});

private:
    OrvaneApiClient *client_;
};

} // namespace orvane
