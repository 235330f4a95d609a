#pragma once

#include "api/api_client.h"
#include "models/config_model.h"

namespace orvane {

// Fetches the service's configuration record.
class ConfigApiService
{
public:
    explicit ConfigApiService(OrvaneApiClient *client) : client_(client) { }
    // On success `data` holds a ConfigModel; a wrongly typed member throws RecordFormatError.
    QCoro::Task<ResponseModel> get(QString platform);

private:
    OrvaneApiClient *client_;
};

} // namespace orvane
