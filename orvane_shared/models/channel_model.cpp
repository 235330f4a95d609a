/*
 * Converts channels between JSON and CBOR and orders lists of them by their sort numbers. Some
 * members are only tested while reading and not stored, so toJson does not write them.
 */
#include "models/channel_model.h"

#include <algorithm>

namespace orvane {

using L = QLatin1StringView;

ChannelModel ChannelModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    ChannelModel c;
    // has() is false for a null too, so with a null _id the test falls to id. Neither value is
    // kept.
    if (f.has(L("_id")))
        f.testText(L("_id"));
    else
        f.testText(L("id"));
    c.logo = f.text(L("logo"));
    c.name = f.text(L("name"));
    c.sort = f.integer(L("sort"));
    f.testInteger(L("total_link"));
    f.testText(L("createdAt"));
    f.testText(L("updatedAt"));
    f.testInteger(L("__v"));
    c.streams = f.records<LinkModel>(L("streams"));
    return c;
}

QCborMap ChannelModel::toJson() const
{
    QCborMap out;
    putText(out, L("logo"), logo);
    putText(out, L("name"), name);
    putInteger(out, L("sort"), sort);
    if (streams)
        out.insert(QStringLiteral("streams"), recordsToCbor(*streams));
    return out;
}

QList<ChannelModel> sortChannels(QList<ChannelModel> channels)
{
    // Pairs of key and old position are sorted instead of the records. Sort values 5, none and 1
    // give the keys 5, 1 and 1, so the old positions come out as 1, 2, 0.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i)
        keys.append({channels[i].sort.value_or(i), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ChannelModel> out;
    out.reserve(channels.size());
    // Each position occurs once, so no channel is used again after it was moved from.
    for (const auto &k : keys)
        out.append(std::move(channels[k.second]));
    return out;
}

} // namespace orvane
