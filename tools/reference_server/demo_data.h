#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace orvane::reference {

// The demo dataset: a full configuration, match lists whose kick-off times are relative to now, stream
// links covering every playback road, channels, and the expectations of the header-gated media.
class DemoData
{
public:
    // `base` is the content server's public base URL, e.g. "http://127.0.0.1:47811".
    explicit DemoData(QString base);
    // The live match's stream on a second server as well ("HD 2 (second server)", second in its
    // list, under /media/live2/), for runs that take one server away and expect the other to play.
    void setSecondLiveServer(bool on) { secondLiveServer_ = on; }

    QJsonObject config() const;
    // Matches of a tab ("all", "epl", "laliga", "mnl") for a day; today's list also carries the matches
    // of the next day, as a service's day list does.
    QJsonArray matches(const QString &tab, const QDate &day, const QDateTime &now) const;
    QJsonArray highlights(const QString &tab, const QDate &day, const QDateTime &now) const;
    // Stream links by match id (the main streams), highlight id, or automatic source; null when unknown.
    QJsonValue matchStreams(const QString &matchId) const;
    QJsonValue highlightStreams(const QString &highlightId) const;
    QJsonArray autoStreams(const QString &type, const QStringList &streamers, const QString &id) const;
    // The channel list of a source ("" for the general list).
    QJsonArray channels(const QString &source) const;

    // Headers the media server demands per media folder: name and expected value.
    static QList<QPair<QByteArray, QByteArray>> requiredMediaHeaders(const QString &folder, const QString &base);
    static constexpr const char *demoUserAgent = "OrvaneDemo/1.0";
    static constexpr const char *demoKey = "orvane-demo-key";
    static constexpr const char *youtubeVideoId = "M7lc1UVf-VE";

private:
    QJsonArray allMatches(const QDateTime &now) const;
    QJsonObject fixture(int leagueIndex, const char *home, const char *away) const;
    QJsonObject link(const QString &kind, const QString &name) const;
    QString url(const QString &path) const { return base_ + path; }

    QString base_;
    bool secondLiveServer_ = false;
};

} // namespace orvane::reference
