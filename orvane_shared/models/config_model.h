/*
 * Declares the configuration record and the smaller records it is built from, plain values that
 * can be copied and compared. Their members are optional, so what the server left out can be told
 * from an empty text, a zero or false. Each type reads itself with fromJson, which takes the
 * record's place in the answer for error messages, and writes itself with toJson. The message and
 * the marquee can also be hashed.
 */
#pragma once

#include "models/json_fields.h"
#include "models/slider_model.h"

#include <QHashFunctions>

namespace orvane {

// One tab of a home section.
struct TabModel
{
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QString> sourceType;
    std::optional<QString> sourceKey;
    std::optional<bool> enabled;

    static TabModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const TabModel &) const = default;
};

// One support contact.
struct ContactLink
{
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> label;
    std::optional<QString> url;
    std::optional<bool> enabled;
    std::optional<qint64> sort;

    static ContactLink fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const ContactLink &) const = default;
};

// The in-app message or update notice.
struct AppMessage
{
    std::optional<QString> title;
    std::optional<QString> cover;
    std::optional<QString> content;
    std::optional<QString> version;
    std::optional<bool> isUpdate;
    std::optional<bool> showImage;
    std::optional<bool> showStatus;
    std::optional<QString> actionUrl;
    std::optional<QString> actionText;
    std::optional<QString> id;

    static AppMessage fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const AppMessage &) const = default;
};
// Has to stay in the namespace of AppMessage, where QHash and QSet find it by argument-dependent
// lookup. A member that equality ignores must not enter the hash, or equal messages could hash
// differently.
size_t qHash(const AppMessage &message, size_t seed = 0);

// The scrolling notice.
struct MarqueeText
{
    std::optional<QString> content;
    std::optional<QString> url;
    std::optional<QString> id;

    static MarqueeText fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const MarqueeText &) const = default;
};
size_t qHash(const MarqueeText &marquee, size_t seed = 0);

// One named page script for the embed player.
struct CustomScript
{
    std::optional<QString> key;
    std::optional<QString> value;

    static CustomScript fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const CustomScript &) const = default;
};

// The service's configuration record.
struct ConfigModel
{
    std::optional<QString> id;
    std::optional<QString> assetsUrl;
    std::optional<QString> nsUrl;
    std::optional<bool> showFootball;
    // An absent list and an empty one compare unequal here.
    std::optional<QStringList> allowZone;
    std::optional<QList<CustomScript>> customScripts;
    std::optional<QList<TabModel>> liveTabs;
    std::optional<QList<TabModel>> highlightTabs;
    std::optional<QList<TabModel>> channelTabs;
    std::optional<QList<SliderModel>> adSlides;
    std::optional<QList<SliderModel>> carouselSliders;
    std::optional<QList<ContactLink>> contactLinks;
    // Held by value, so AppMessage and MarqueeText must be fully defined above this type.
    std::optional<AppMessage> appMessage;
    std::optional<MarqueeText> marqueeText;
    std::optional<bool> freeMode;

    static ConfigModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    // Lists compare element by element, so the same tabs in another order make a different
    // configuration.
    bool operator==(const ConfigModel &) const = default;
};

} // namespace orvane
