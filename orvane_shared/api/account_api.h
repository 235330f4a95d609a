#pragma once

#include "api/api_client.h"
#include "models/account_model.h"

namespace orvane {

// The account server's five endpoints. On success `data` holds an AccountModel for login, register
// and deviceProfile, and the server's own data for logout and removeDevice.
class AccountApi
{
public:
    explicit AccountApi(OrvaneApiClient *client) : client_(client) { }

    QCoro::Task<ResponseModel> login(QString deviceId, QString deviceModel, QString username, QString password, QString platform);
    QCoro::Task<ResponseModel> registerAccount(QString deviceId, QString deviceModel, QString username, QString password, QString platform);
    QCoro::Task<ResponseModel> logout(QString deviceId);
    QCoro::Task<ResponseModel> deviceProfile(QString deviceId);
    QCoro::Task<ResponseModel> removeDevice(QString deviceId);

private:
    QString url(QLatin1StringView path) const;
    OrvaneApiClient *client_;
};

} // namespace orvane
