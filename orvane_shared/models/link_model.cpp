/*
 * Reads a stream link from JSON, with a wrong member type throwing, and writes a smaller set of
 * members back.
 */
#include "models/link_model.h"

#include "models/hash_support.h"

namespace orvane {

using L = QLatin1StringView;

LinkModel LinkModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    LinkModel l;
    l.url = f.text(L("url"));
    l.name = f.text(L("name"));
    l.type = f.text(L("type"));
    l.referer = f.text(L("referer"));
    l.userAgent = f.text(L("user_agent"));
    l.id = f.text(L("_id"));
    l.createdAt = f.text(L("createdAt"));
    l.updatedAt = f.text(L("updatedAt"));
    l.customScript = f.text(L("custom_script"));
    l.V = f.integer(L("__v"));
    return l;
}

// Leaves out _id, createdAt, updatedAt and __v, so a link that had one of them set no longer
// equals itself after being written and read again.
QCborMap LinkModel::toJson() const
{
    QCborMap out;
    putText(out, L("url"), url);
    putText(out, L("name"), name);
    putText(out, L("type"), type);
    putText(out, L("referer"), referer);
    putText(out, L("user_agent"), userAgent);
    putText(out, L("custom_script"), customScript);
    return out;
}

// Defaulted operator== picks up a new field by itself; this list has to be extended by hand.
size_t qHash(const LinkModel &l, size_t seed)
{
    return qHashOptionals(seed, l.url, l.name, l.type, l.referer, l.userAgent, l.id, l.createdAt, l.updatedAt, l.customScript, l.V);
}

} // namespace orvane
