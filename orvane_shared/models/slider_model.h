#pragma once

#include "models/json_fields.h"

namespace orvane {

// One carousel (or ad) slide.
struct SliderModel
{
    std::optional<QString> id;
    std::optional<QString> cover;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> badge;
    std::optional<QString> buttonText;
    std::optional<bool> enabled;
    std::optional<qint64> sort;

    static SliderModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const SliderModel &) const = default;
};

// True for texts of the ISO 8601 date-time forms a server writes: a date ("2024-05-01", "20240501"),
// optionally a time after "T" or a space, optional fraction and zone ("Z", "+07:00", "-0530").
bool isIso8601DateTime(const QString &text);

} // namespace orvane
