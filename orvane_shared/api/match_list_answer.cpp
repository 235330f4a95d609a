// The quick reader of long match lists. A day's list holds thousands of matches; decoding it into
// QJsonDocument's tree and then reading every member out of the tree into records took four to five
// times as long as the decode alone. simdjson (the field's standard fast JSON parser) validates the
// whole answer into its own compact form, and the records are read from that in one pass.
//
// It must give exactly what the general path gives, so it takes only what it reads the same way:
// anything unusual — a member of an unexpected type (the general path names it in its error), a
// number Qt would read differently (1.0 and 1e2 are integers to Qt, doubles to simdjson), a number
// Qt refuses anywhere in the answer (one that rounds to zero from non-zero digits), a text Qt
// accepts and simdjson does not (lone surrogates, raw control characters, unknown escapes), a
// byte-order mark, a failure answer — makes it give nothing, and the general path decodes the
// answer. Members that appear twice keep their last value, as in Qt's parser.

#include "api/match_api.h"

#include <simdjson.h>

namespace orvane {

namespace {

namespace dom = simdjson::dom;
using Type = dom::element_type;

// Leaves the quick reader: the general path decodes this answer.
struct NotQuick
{ };

// Deeper documents are left to the general path, well before either parser's own depth limit.
constexpr size_t maxDepth = 64;

bool isNull(dom::element e) { return e.type() == Type::NULL_VALUE; }

QString textOf(dom::element e)
{
    const std::string_view s = e.get_string().value_unsafe();
    // A text opening with a byte-order mark: Qt's parser keeps the mark where the text has escapes
    // and drops it where it has none, as QString::fromUtf8 does; the general path decodes it.
    if (s.substr(0, 3) == std::string_view("\xEF\xBB\xBF"))
        throw NotQuick{};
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

// A list member, each element read with `read`; null reads as absent.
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

// A list element that must be a text.
QString textElement(dom::element e)
{
    if (e.type() != Type::STRING)
        throw NotQuick{};
    return textOf(e);
}

dom::object objectOf(dom::element e)
{
    if (e.type() != Type::OBJECT)
        throw NotQuick{};
    return e.get_object().value_unsafe();
}

// A record's text members, by key.
template <typename Record>
struct TextMember
{
    std::string_view key;
    std::optional<QString> Record::*member;
};

// Reads `value` into the text member `key` names; false when `key` names none of them.
template <typename Record, size_t N>
bool readTextMember(const TextMember<Record> (&members)[N], std::string_view key, dom::element value, Record &record)
{
    for (const TextMember<Record> &m : members) {
        if (m.key == key) {
            readText(value, record.*m.member);
            return true;
        }
    }
    return false;
}

constexpr TextMember<LeagueModel> leagueTexts[] = {
    {"_id", &LeagueModel::id},           {"logo", &LeagueModel::logo},           {"name", &LeagueModel::name},
    {"sub_name", &LeagueModel::subName}, {"createdAt", &LeagueModel::createdAt}, {"updatedAt", &LeagueModel::updatedAt},
};

constexpr TextMember<LinkModel> linkTexts[] = {
    {"url", &LinkModel::url},
    {"name", &LinkModel::name},
    {"type", &LinkModel::type},
    {"referer", &LinkModel::referer},
    {"user_agent", &LinkModel::userAgent},
    {"_id", &LinkModel::id},
    {"createdAt", &LinkModel::createdAt},
    {"updatedAt", &LinkModel::updatedAt},
    {"custom_script", &LinkModel::customScript},
};

constexpr TextMember<MatchModel> matchTexts[] = {
    {"league_name", &MatchModel::leagueName},
    {"league_logo", &MatchModel::leagueLogo},
    {"home_team", &MatchModel::homeTeam},
    {"away_team", &MatchModel::awayTeam},
    {"home_logo", &MatchModel::homeLogo},
    {"away_logo", &MatchModel::awayLogo},
    {"stadium", &MatchModel::stadium},
    {"referee", &MatchModel::referee},
    {"h2h", &MatchModel::h2h},
    {"team_form", &MatchModel::teamForm},
    {"prediction", &MatchModel::prediction},
    {"time", &MatchModel::time},
    {"score", &MatchModel::score},
    {"id", &MatchModel::id},
    {"createdAt", &MatchModel::createdAt},
    {"updatedAt", &MatchModel::updatedAt},
    {"type", &MatchModel::type},
};

LeagueModel readLeague(dom::element e)
{
    LeagueModel l;
    for (const dom::key_value_pair field : objectOf(e))
        readTextMember(leagueTexts, field.key, field.value, l);
    return l;
}

LinkModel readLink(dom::element e)
{
    LinkModel l;
    for (const dom::key_value_pair field : objectOf(e)) {
        if (!readTextMember(linkTexts, field.key, field.value, l) && field.key == "__v")
            readInteger(field.value, l.V);
    }
    return l;
}

MatchModel readMatch(dom::element e)
{
    MatchModel m;
    for (const dom::key_value_pair field : objectOf(e)) {
        const std::string_view key = field.key;
        const dom::element v = field.value;
        if (readTextMember(matchTexts, key, v, m))
            continue;
        if (key == "league") {
            if (isNull(v))
                m.league.reset();
            else
                m.league = readLeague(v);
        } else if (key == "live_now") {
            readBool(v, m.liveNow);
        } else if (key == "is_highlight") {
            readBool(v, m.isHighlight);
        } else if (key == "total_link") {
            readInteger(v, m.totalLink);
        } else if (key == "__v") {
            readInteger(v, m.V);
        } else if (key == "streams") {
            readList(v, m.streams, &readLink);
        } else if (key == "streamers") {
            readList(v, m.streamers, &textElement);
        }
    }
    return m;
}

// Qt's parser refuses a number whose non-zero digits round to zero (1e-400, -1e-400,
// 2.4703282292062327e-324, 0. and 400 zeros then 1): the whole answer is an error to the general path.
// simdjson reads such a number as 0.0, so a zero fraction anywhere in the answer, also in members
// the records skip, leaves the answer to the general path. Once read, a zero written as 0.0 or 0e5
// is not told from those: it goes the general way too (the service writes its zeros as 0, an
// integer). Every other number Qt refuses, simdjson refuses as well: those that overflow to
// infinity (1e400, -1.8e308) and integers too long for a double.
void refuseZeroFractions(dom::element e)
{
    switch (e.type()) {
    case Type::ARRAY:
        for (const dom::element item : e.get_array().value_unsafe())
            refuseZeroFractions(item);
        break;
    case Type::OBJECT:
        for (const dom::key_value_pair field : e.get_object().value_unsafe())
            refuseZeroFractions(field.value);
        break;
    case Type::DOUBLE:
        if (e.get_double().value_unsafe() == 0.0)
            throw NotQuick{};
        break;
    default:
        break;
    }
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
        refuseZeroFractions(document);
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
