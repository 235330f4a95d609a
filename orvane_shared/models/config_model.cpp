/*
 * Reads the configuration record and the records nested in it, and writes them as CBOR maps.
 * Reading goes through JsonFields, so a member of the wrong type throws and no partly read record
 * comes back. The top record writes its record lists and its two nested records even when they are
 * absent, as empty arrays and nulls. The two hash functions go with the records' comparison by
 * value.
 */
#include "models/config_model.h"

#include "models/hash_support.h"

namespace orvane {

using L = QLatin1StringView;

TabModel TabModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    TabModel t;
    t.name = f.text(L("name"));
    t.url = f.text(L("url"));
    t.sourceType = f.text(L("source_type"));
    t.sourceKey = f.text(L("source_key"));
    // Absent stays apart from false, so whoever uses the tab decides what a missing key means.
    t.enabled = f.boolean(L("enabled"));
    return t;
}

QCborMap TabModel::toJson() const
{
    QCborMap out;
    putText(out, L("name"), name);
    putText(out, L("url"), url);
    putText(out, L("source_type"), sourceType);
    putText(out, L("source_key"), sourceKey);
    putBool(out, L("enabled"), enabled);
    return out;
}

ContactLink ContactLink::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    ContactLink c;
    // The key is id here, where the message and marquee records use _id.
    c.id = f.text(L("id"));
    c.type = f.text(L("type"));
    c.label = f.text(L("label"));
    c.url = f.text(L("url"));
    c.enabled = f.boolean(L("enabled"));
    c.sort = f.integer(L("sort"));
    return c;
}

QCborMap ContactLink::toJson() const
{
    QCborMap out;
    putText(out, L("id"), id);
    putText(out, L("type"), type);
    putText(out, L("label"), label);
    putText(out, L("url"), url);
    putBool(out, L("enabled"), enabled);
    putInteger(out, L("sort"), sort);
    return out;
}

AppMessage AppMessage::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    AppMessage m;
    m.title = f.text(L("title"));
    m.cover = f.text(L("cover"));
    m.content = f.text(L("content"));
    m.version = f.text(L("version"));
    m.isUpdate = f.boolean(L("is_update"));
    m.showImage = f.boolean(L("show_image"));
    m.showStatus = f.boolean(L("show_status"));
    m.actionUrl = f.text(L("action_url"));
    m.actionText = f.text(L("action_text"));
    m.id = f.text(L("_id"));
    return m;
}

QCborMap AppMessage::toJson() const
{
    QCborMap out;
    putText(out, L("title"), title);
    putText(out, L("cover"), cover);
    putText(out, L("content"), content);
    putText(out, L("version"), version);
    putBool(out, L("is_update"), isUpdate);
    putBool(out, L("show_image"), showImage);
    putBool(out, L("show_status"), showStatus);
    putText(out, L("action_url"), actionUrl);
    putText(out, L("action_text"), actionText);
    putText(out, L("_id"), id);
    return out;
}

size_t qHash(const AppMessage &m, size_t seed)
{
    // Covers the same ten members as the defaulted comparison, so equal messages hash alike. Their
    // order matters, since each hash is folded into the seed left by the one before. An absent
    // flag goes in as 0, false as 1 and true as 2, which keeps the three apart.
    return qHashOptionals(seed, m.title, m.cover, m.content, m.version, m.isUpdate, m.showImage, m.showStatus, m.actionUrl, m.actionText,
                          m.id);
}

MarqueeText MarqueeText::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    MarqueeText m;
    m.content = f.text(L("content"));
    m.url = f.text(L("url"));
    m.id = f.text(L("_id"));
    return m;
}

QCborMap MarqueeText::toJson() const
{
    QCborMap out;
    // The id is not written; only content and url pass through the map.
    putText(out, L("content"), content);
    putText(out, L("url"), url);
    return out;
}

// Takes in the id as well, since two notices with the same text but different ids compare unequal.
size_t qHash(const MarqueeText &m, size_t seed) { return qHashOptionals(seed, m.content, m.url, m.id); }

CustomScript CustomScript::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    CustomScript s;
    s.key = f.text(L("key"));
    s.value = f.text(L("value"));
    return s;
}

QCborMap CustomScript::toJson() const
{
    QCborMap out;
    putText(out, L("key"), key);
    putText(out, L("value"), value);
    return out;
}

ConfigModel ConfigModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    ConfigModel c;
    c.id = f.text(L("_id"));
    c.assetsUrl = f.text(L("assets_url"));
    c.nsUrl = f.text(L("ns_url"));
    c.showFootball = f.boolean(L("show_football"));
    // A list of plain texts, not of records: an element that is not a text, null included, throws.
    c.allowZone = f.textList(L("allow_zone"));
    c.customScripts = f.records<CustomScript>(L("custom_scripts"));
    c.liveTabs = f.records<TabModel>(L("live_tabs"));
    c.highlightTabs = f.records<TabModel>(L("highlight_tabs"));
    c.channelTabs = f.records<TabModel>(L("channel_tabs"));
    c.adSlides = f.records<SliderModel>(L("ad_slides"));
    c.carouselSliders = f.records<SliderModel>(L("carousel_sliders"));
    c.contactLinks = f.records<ContactLink>(L("contact_links"));
    c.appMessage = f.record<AppMessage>(L("app_message"));
    c.marqueeText = f.record<MarqueeText>(L("marquee_text"));
    // These three are tested and then dropped: the record has no members for them.
    f.testText(L("createdAt"));
    f.testText(L("updatedAt"));
    f.testInteger(L("__v"));
    c.freeMode = f.boolean(L("free_mode"));
    return c;
}

namespace {

// Makes an absent list and an empty one look the same in the output, so a reader of the map finds
// an array in both cases. The difference between the two is lost there.
template <typename T>
QCborArray listOrEmpty(const std::optional<QList<T>> &list)
{
    return list ? recordsToCbor(*list) : QCborArray();
}

} // namespace

// QCborMap keeps the order of insertion, so the order of these steps is the order of the keys in
// the text toJsonBytes makes. The _id is not written.
QCborMap ConfigModel::toJson() const
{
    QCborMap out;
    putBool(out, L("show_football"), showFootball);
    putTextList(out, L("allow_zone"), allowZone);
    // Both branches are wrapped in QCborValue because the conditional operator needs one common
    // type. An absent message becomes null, which JsonFields::has() counts as absent.
    out.insert(QStringLiteral("app_message"), appMessage ? QCborValue(appMessage->toJson()) : QCborValue(QCborValue::Null));
    putText(out, L("assets_url"), assetsUrl);
    putText(out, L("ns_url"), nsUrl);
    out.insert(QStringLiteral("marquee_text"), marqueeText ? QCborValue(marqueeText->toJson()) : QCborValue(QCborValue::Null));
    out.insert(QStringLiteral("custom_scripts"), listOrEmpty(customScripts));
    out.insert(QStringLiteral("live_tabs"), listOrEmpty(liveTabs));
    out.insert(QStringLiteral("highlight_tabs"), listOrEmpty(highlightTabs));
    out.insert(QStringLiteral("channel_tabs"), listOrEmpty(channelTabs));
    out.insert(QStringLiteral("ad_slides"), listOrEmpty(adSlides));
    out.insert(QStringLiteral("carousel_sliders"), listOrEmpty(carouselSliders));
    out.insert(QStringLiteral("contact_links"), listOrEmpty(contactLinks));
    putBool(out, L("free_mode"), freeMode);
    return out;
}

} // namespace orvane
