/*
 * Declares a stream link whose members may each be absent, with reading, writing, equality and a
 * hash over the same fields.
 */
#pragma once

#include "models/json_fields.h"

namespace orvane {

// One stream link of a match or channel.
struct LinkModel
{
    std::optional<QString> url;
    std::optional<QString> name;
    std::optional<QString> type;
    std::optional<QString> referer;
    std::optional<QString> userAgent;
    std::optional<QString> id;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> customScript;
    // Read from "__v" and counted in equality and hash, but not written by toJson.
    std::optional<qint64> V;

    static LinkModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const LinkModel &) const = default;
};
size_t qHash(const LinkModel &link, size_t seed = 0);

} // namespace orvane
