#pragma once

// What the general path (Qt's JSON parse, the client's envelope, MatchApi::readMatchList) makes of a
// match-list answer: the reference the quick reader must agree with. Nothing when the answer is not
// a successful one; RecordFormatError when a member has the wrong type.

#include "api/api_client.h"
#include "api/match_api.h"

#include <QJsonDocument>

#include <optional>

namespace orvane::test {

inline std::optional<ResponseModel> generalListAnswer(const QByteArray &body, int httpStatus)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    std::optional<ResponseModel> result = OrvaneApiClient::readEnvelope(doc.object(), httpStatus);
    if (!result || !result->status)
        return std::nullopt;
    const QJsonValue data = result->rawData().value_or(QJsonValue());
    result->data = QVariant::fromValue(MatchApi::readMatchList(data));
    return result;
}

// Whether two answers hold the same status, message and match records.
inline bool sameListAnswer(const ResponseModel &a, const ResponseModel &b)
{
    return a.status == b.status && a.message == b.message && a.dataAs<QList<MatchModel>>()
        && a.dataAs<QList<MatchModel>>() == b.dataAs<QList<MatchModel>>();
}

} // namespace orvane::test
