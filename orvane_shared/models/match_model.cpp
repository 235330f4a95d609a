/*
 * Turns one JSON object into a match with its nested league and stream links, and writes a match
 * back in a flatter form. Nested records are read by their own fromJson, which gets the path so
 * far, so a wrong type deep inside is reported from the top of the document. Such an error passes
 * through uncaught, and no partly filled match is returned.
 */
#include "models/match_model.h"

namespace orvane {

using L = QLatin1StringView;

MatchModel MatchModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    MatchModel m;
    m.league = f.record<LeagueModel>(L("league"));
    m.leagueName = f.text(L("league_name"));
    m.leagueLogo = f.text(L("league_logo"));
    m.homeTeam = f.text(L("home_team"));
    m.awayTeam = f.text(L("away_team"));
    m.homeLogo = f.text(L("home_logo"));
    m.awayLogo = f.text(L("away_logo"));
    m.liveNow = f.boolean(L("live_now"));
    m.isHighlight = f.boolean(L("is_highlight"));
    m.stadium = f.text(L("stadium"));
    m.referee = f.text(L("referee"));
    m.h2h = f.text(L("h2h"));
    m.teamForm = f.text(L("team_form"));
    m.prediction = f.text(L("prediction"));
    m.time = f.text(L("time"));
    m.score = f.text(L("score"));
    m.totalLink = f.integer(L("total_link"));
    m.id = f.text(L("id"));
    m.createdAt = f.text(L("createdAt"));
    m.updatedAt = f.text(L("updatedAt"));
    m.V = f.integer(L("__v"));
    m.type = f.text(L("type"));
    // One element that is not an object, null included, fails the whole match; an absent or null
    // list just leaves the field empty.
    m.streams = f.records<LinkModel>(L("streams"));
    m.streamers = f.textList(L("streamers"));
    return m;
}

// The output is not meant for fromJson: a league with an id is written as text, where fromJson
// accepts only an object. total_link and __v are left out.
QCborMap MatchModel::toJson() const
{
    QCborMap out;
    // The league goes back as its id, not as an object.
    putText(out, L("league"), league ? league->id : std::nullopt);
    putText(out, L("type"), type);
    putTextList(out, L("streamers"), streamers);
    // Absent streams leave the key out, while absent streamers are written as null. An empty list
    // is still written, as [].
    if (streams)
        out.insert(QStringLiteral("streams"), recordsToCbor(*streams));
    putText(out, L("league_name"), leagueName);
    putText(out, L("league_logo"), leagueLogo);
    putText(out, L("home_team"), homeTeam);
    putText(out, L("away_team"), awayTeam);
    putText(out, L("home_logo"), homeLogo);
    putText(out, L("away_logo"), awayLogo);
    putBool(out, L("live_now"), liveNow);
    putBool(out, L("is_highlight"), isHighlight);
    putText(out, L("stadium"), stadium);
    putText(out, L("referee"), referee);
    putText(out, L("h2h"), h2h);
    putText(out, L("team_form"), teamForm);
    putText(out, L("prediction"), prediction);
    putText(out, L("time"), time);
    putText(out, L("score"), score);
    putText(out, L("id"), id);
    putText(out, L("createdAt"), createdAt);
    putText(out, L("updatedAt"), updatedAt);
    return out;
}

} // namespace orvane
