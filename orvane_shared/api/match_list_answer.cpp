// The quick reader of long match lists. A day's list holds thousands of matches; decoding it into
// QJsonDocument's tree and then reading every member out of the tree into records took four to five
// times as long as the decode alone. simdjson (the field's standard fast JSON parser) validates the
// whole answer into its own compact form, and the records are read from that in one pass.
//
// It must give exactly what the general path gives, so it takes only what it reads the same way:
// anything unusual — a member of an unexpected type (the general path names it in its error), a
// number Qt would read differently (1.0 and 1e2 are integers to Qt, doubles to simdjson), a text
// Qt accepts and simdjson does not (lone surrogates, raw control characters, unknown escapes),
// a byte-order mark, a failure answer — makes it give nothing, and the general path decodes the
// answer. Members that appear twice keep their last value, as in Qt's parser.

#include "api/match_api.h"

#include <simdjson.h>

namespace orvane {

namespace {

namespace dom = simdjson::dom;
using Type = dom::element_type;

// Leaves the quick reader: the general path decodes this answer.
struct NotQuick
{
};

// Deeper documents are left to the general path, well before either parser's own depth limit.
constexpr size_t maxDepth = 64;

bool isNull(dom::element e) { return e.type() == Type::NULL_VALUE; }

QString textOf(dom::element e)
{
    const std::string_view s = e.get_string().value_unsafe();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A member of simdjson's type `type`, read with `get`; null reads as absent, and any other type
// leaves the answer to the general path (which names the member in its error).
template <typename V, typename Get>
void readScalar(dom::element e, Type type, std::optional<V> &out, Get get)
{
    if (e.type() == type)
        out = get(e);
    else if (isNull(e))
        out.reset();
    else
        throw NotQuick{};
}

void readText(dom::element e, std::optional<QString> &out) { readScalar(e, Type::STRING, out, &textOf); }

void readBool(dom::element e, std::optional<bool> &out)
{
    readScalar(e, Type::BOOL, out, [](dom::element v) { return v.get_bool().value_unsafe(); });
}

// Only numbers simdjson reads as 64-bit signed integers: those are integers to Qt as well.
void readInteger(dom::element e, std::optional<qint64> &out)
{
    readScalar(e, Type::INT64, out, [](dom::element v) { return qint64(v.get_int64().value_unsafe()); });
}

void readTextList(dom::element e, std::optional<QStringList> &out)
{
    if (isNull(e)) {
        out.reset();
        return;
    }
    if (e.type() != Type::ARRAY)
        throw NotQuick{};
    const dom::array array = e.get_array().value_unsafe();
    QStringList list;
    list.reserve(qsizetype(array.size()));
    for (const dom::element item : array) {
        if (item.type() != Type::STRING)
            throw NotQuick{};
        list.append(textOf(item));
    }
    out = std::move(list);
}

dom::object objectOf(dom::element e)
{
    if (e.type() != Type::OBJECT)
        throw NotQuick{};
    return e.get_object().value_unsafe();
}

LeagueModel readLeague(dom::element e)
{
    LeagueModel l;
    for (const dom::key_value_pair field : objectOf(e)) {
        const std::string_view key = field.key;
        const dom::element v = field.value;
        if (key == "_id")
            readText(v, l.id);
        else if (key == "logo")
            readText(v, l.logo);
        else if (key == "name")
            readText(v, l.name);
        else if (key == "sub_name")
            readText(v, l.subName);
        else if (key == "createdAt")
            readText(v, l.createdAt);
        else if (key == "updatedAt")
            readText(v, l.updatedAt);
    }
    return l;
}

LinkModel readLink(dom::element e)
{
    LinkModel l;
    for (const dom::key_value_pair field : objectOf(e)) {
        const std::string_view key = field.key;
        const dom::element v = field.value;
        if (key == "url")
            readText(v, l.url);
        else if (key == "name")
            readText(v, l.name);
        else if (key == "type")
            readText(v, l.type);
        else if (key == "referer")
            readText(v, l.referer);
        else if (key == "user_agent")
            readText(v, l.userAgent);
        else if (key == "_id")
            readText(v, l.id);
        else if (key == "createdAt")
            readText(v, l.createdAt);
        else if (key == "updatedAt")
            readText(v, l.updatedAt);
        else if (key == "custom_script")
            readText(v, l.customScript);
        else if (key == "__v")
            readInteger(v, l.V);
    }
    return l;
}

template <typename T, typename Read>
void readList(dom::element e, std::optional<QList<T>> &out, Read read)
{
    if (isNull(e)) {
        out.reset();
        return;
    }
    if (e.type() != Type::ARRAY)
        throw NotQuick{};
    const dom::array array = e.get_array().value_unsafe();
    QList<T> list;
    list.reserve(qsizetype(array.size()));
    for (const dom::element item : array)
        list.append(read(item));
    out = std::move(list);
}

MatchModel readMatch(dom::element e)
{
    MatchModel m;
    for (const dom::key_value_pair field : objectOf(e)) {
        const std::string_view key = field.key;
        const dom::element v = field.value;
        if (key == "league") {
            if (isNull(v))
                m.league.reset();
            else
                m.league = readLeague(v);
        } else if (key == "league_name") {
            readText(v, m.leagueName);
        } else if (key == "league_logo") {
            readText(v, m.leagueLogo);
        } else if (key == "home_team") {
            readText(v, m.homeTeam);
        } else if (key == "away_team") {
            readText(v, m.awayTeam);
        } else if (key == "home_logo") {
            readText(v, m.homeLogo);
        } else if (key == "away_logo") {
            readText(v, m.awayLogo);
        } else if (key == "live_now") {
            readBool(v, m.liveNow);
        } else if (key == "is_highlight") {
            readBool(v, m.isHighlight);
        } else if (key == "stadium") {
            readText(v, m.stadium);
        } else if (key == "referee") {
            readText(v, m.referee);
        } else if (key == "h2h") {
            readText(v, m.h2h);
        } else if (key == "team_form") {
            readText(v, m.teamForm);
        } else if (key == "prediction") {
            readText(v, m.prediction);
        } else if (key == "time") {
            readText(v, m.time);
        } else if (key == "score") {
            readText(v, m.score);
        } else if (key == "total_link") {
            readInteger(v, m.totalLink);
        } else if (key == "id") {
            readText(v, m.id);
        } else if (key == "createdAt") {
            readText(v, m.createdAt);
        } else if (key == "updatedAt") {
            readText(v, m.updatedAt);
        } else if (key == "__v") {
            readInteger(v, m.V);
        } else if (key == "type") {
            readText(v, m.type);
        } else if (key == "streams") {
            readList(v, m.streams, &readLink);
        } else if (key == "streamers") {
            readTextList(v, m.streamers);
        }
    }
    return m;
}

// As readMatchList: an object's `matches` member when it is a list, a list itself, else no matches.
QList<MatchModel> readMatches(dom::element data)
{
    std::optional<dom::element> list;
    if (data.type() == Type::OBJECT) {
        for (const dom::key_value_pair field : data.get_object().value_unsafe())
            if (field.key == "matches")
                list = field.value;
    } else {
        list = data;
    }
    std::optional<QList<MatchModel>> matches;
    if (list && list->type() == Type::ARRAY)
        readList(*list, matches, &readMatch);
    return matches.value_or(QList<MatchModel>());
}

} // namespace

std::optional<ResponseModel> MatchApi::readListAnswer(const QByteArray &body, int httpStatus)
{
    // Qt's parser skips a byte-order mark; simdjson does not take one.
    if (body.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    dom::parser parser;
    if (parser.allocate(size_t(body.size()), maxDepth) != simdjson::SUCCESS)
        return std::nullopt;
    dom::element document;
    // The bytes are copied into a buffer with the padding simdjson reads past the end.
    if (parser.parse(body.constData(), size_t(body.size()), true).get(document) != simdjson::SUCCESS)
        return std::nullopt;
    try {
        std::optional<dom::element> status, message, data;
        for (const dom::key_value_pair field : objectOf(document)) {
            if (field.key == "status")
                status = field.value;
            else if (field.key == "message")
                message = field.value;
            else if (field.key == "data")
                data = field.value;
        }
        // Failure answers keep their data as received; the general path makes them.
        if (!status || status->type() != Type::BOOL || !status->get_bool().value_unsafe())
            return std::nullopt;
        ResponseModel result;
        result.status = true;
        if (!message || isNull(*message))
            result.message = OrvaneApiClient::statusText(httpStatus);
        else if (message->type() == Type::STRING)
            result.message = textOf(*message);
        else
            return std::nullopt;
        result.data = QVariant::fromValue(data && !isNull(*data) ? readMatches(*data) : QList<MatchModel>());
        return result;
    } catch (const NotQuick &) {
        return std::nullopt;
    }
}

} // namespace orvane
