#pragma once

#include "api/api_client.h"
#include "models/match_model.h"

#include <QDate>

#include <functional>

namespace orvane {

// Match lists and stream links from the content server.
class MatchApi
{
public:
    explicit MatchApi(OrvaneApiClient *client, std::function<QDate()> today = &QDate::currentDate)
        : client_(client), today_(std::move(today))
    { }

    // POSTs today's local date to a tab's list URL; on success `data` is a QList<MatchModel>.
    QCoro::Task<ResponseModel> get(QString url);
    // The stream links of a match (or of a highlight); on success `data` is a QList<LinkModel>.
    QCoro::Task<ResponseModel> mainStreams(QString matchId, bool isHighlight);
    // The automatic stream links of a match; on success `data` is a QList<LinkModel>.
    QCoro::Task<ResponseModel> streams(QString id, QStringList streamers, QString type);

    // "yyyy-MM-dd" with ASCII digits, whatever the locale.
    static QString formatDate(QDate date);
    // The matches of a list answer's data: its `matches` member when it is an object; a list read
    // element by element; anything else an empty list.
    static QList<MatchModel> readMatchList(const QJsonValue &data);
    // A successful list answer read from its bytes, with simdjson, into what get() makes of it
    // through the general path (OrvaneApiClient::readEnvelope, then readMatchList): the same status,
    // message and records. Nothing for anything else (a failure, a malformed or unusual answer, a
    // member of the wrong type), which the general path then decodes with its own outcome.
    static std::optional<ResponseModel> readListAnswer(const QByteArray &body, int httpStatus);

private:
    static void mapLinks(ResponseModel &result);

    OrvaneApiClient *client_;
    std::function<QDate()> today_;
};

} // namespace orvane
