/*
 * Posts match and stream queries to the content server and replaces the JSON of successful answers
 * with typed records. A match list may arrive already read by readListAnswer, which the client
 * gets as its quick reader; otherwise readMatchList converts it afterwards. Both stream calls
 * share mapLinks, which converts the links in place.
 */
#include "api/match_api.h"

#include "api/off_thread.h"

namespace orvane {

using L = QLatin1StringView;

QString MatchApi::formatDate(QDate date)
{
    // Zero padding fixes the width: 5 March 2024 gives 2024-03-05.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<ResponseModel> MatchApi::get(QString url)
{
    QCborMap body;
    // The date is asked for on each call, so a request made after midnight names the new day.
    body.insert(QStringLiteral("date"), formatDate(today_()));
    ResponseModel result = co_await client_->post(std::move(url), std::move(body), &readListAnswer);
    if (!result.status || result.dataAs<QList<MatchModel>>())
        co_return result; // a failure, or a long list already read on its way in
    QJsonValue data = result.rawData().value_or(QJsonValue());
    result.data = QVariant(); // `data` holds the answer's last reference from here
    result.data = co_await readListData(std::move(data), &readMatchList);
    co_return result;
}

QList<MatchModel> MatchApi::readMatchList(const QJsonValue &data)
{
    const QJsonValue taken = data.isObject() ? data.toObject().value(L("matches")) : data;
    // An object without a matches array gives an empty list, and get() still reports success.
    if (!taken.isArray())
        return {};
    const JsonPath root = JsonPath::root(data.isObject() ? L("data.matches") : L("data"));
    return readRecordList<MatchModel>(taken.toArray(), &root);
}

void MatchApi::mapLinks(ResponseModel &result)
{
    const std::optional<QJsonValue> data = result.rawData();
    // A failure, or data that is not an array, keeps its data as received.
    if (!result.status || !data || !data->isArray())
        return;
    const JsonPath root = JsonPath::root(L("data"));
    result.data = QVariant::fromValue(readRecordList<LinkModel>(data->toArray(), &root));
}

QCoro::Task<ResponseModel> MatchApi::mainStreams(QString matchId, bool isHighlight)
{
    // A highlight goes to /v1/highlight/streams and a match to /v1/match/streams; both send the id
    // as match_id.
    const QString url = client_->endpoints().contentBaseUrl + QStringLiteral("/v1") + QStringLiteral("/")
        + (isHighlight ? QStringLiteral("highlight") : QStringLiteral("match")) + QStringLiteral("/streams");
    QCborMap body;
    body.insert(QStringLiteral("match_id"), matchId);
    ResponseModel result = co_await client_->post(url, std::move(body));
    mapLinks(result);
    co_return result;
}

QCoro::Task<ResponseModel> MatchApi::streams(QString id, QStringList streamers, QString type)
{
    const QString url = client_->endpoints().contentBaseUrl + QStringLiteral("/v1/auto/streams");
    QCborArray names;
    // With no streamers the body still carries the member, as an empty array.
    for (const QString &s : streamers)
        names.append(s);
    QCborMap body;
    body.insert(QStringLiteral("type"), type);
    body.insert(QStringLiteral("streamers"), names);
    body.insert(QStringLiteral("id"), id);
    ResponseModel result = co_await client_->post(url, std::move(body));
    mapLinks(result);
    co_return result;
}

} // namespace orvane
