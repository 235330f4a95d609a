#pragma once

#include "account_service.h"
#include "demo_data.h"
#include "http_server.h"

#include <algorithm>
#include <functional>

namespace orvane::reference {

// The content server: configuration, match and highlight lists, stream links, channels, and the
// demo's media, web pages, images and update feed.
class ContentService
{
public:
    using Clock = std::function<QDateTime()>;

    ContentService(QString publicBase, QString mediaDir, QByteArray accessCode, Clock clock);
    void install(HttpServer &server);
    // Top-level members that replace the demo configuration's; a null value removes the member.
    void setConfigOverrides(QJsonObject overrides) { configOverrides_ = std::move(overrides); }
    // Stream links are the paid content: who the request's session belongs to decides whether it
    // gets them (unless the configuration's free mode is on).
    using ViewerCheck = std::function<AccountService::Viewer(const HttpRequest &)>;
    void setViewerCheck(ViewerCheck check) { viewerOf_ = std::move(check); }
    // How many segments the live playlist lists (at least 3; a benchmark lists hours).
    void setLiveWindow(int segments) { liveWindow_ = std::clamp(segments, 3, 100000); }
    // The live playlists stop advancing for `ms` (a stalled packager): they keep listing what they
    // listed now, then jump to the live edge. The segments stay reachable meanwhile.
    void freezeLivePlaylist(int ms);
    void setSecondLiveServer(bool on) { demo_.setSecondLiveServer(on); }

    // Shifts every time stamp of an MPEG transport stream (the PES packets' PTS and DTS, the PCR) by
    // `ticks` of the 90 kHz clock, wrapping at 2^33 as the format does. Packets that are not whole
    // or not in sync are left as they are.
    static QByteArray shiftTimestamps(QByteArray ts, qint64 ticks);

private:
    HttpResponse config(const HttpRequest &r);
    HttpResponse matchList(const HttpRequest &r, bool highlights);
    HttpResponse streams(const HttpRequest &r, bool highlight);
    HttpResponse autoStreams(const HttpRequest &r);
    HttpResponse channels(const HttpRequest &r);
    HttpResponse media(const HttpRequest &r);
    HttpResponse livePlaylist(int variant) const; // one variant's sliding playlist
    HttpResponse liveSegment(int variant, qint64 sequence) const;
    // A media answer cut to the request's byte range (206), or refused when the range lies past it.
    static HttpResponse ranged(const HttpRequest &r, HttpResponse response);
    HttpResponse page(const HttpRequest &r);
    HttpResponse image(const HttpRequest &r);
    HttpResponse appcast(const HttpRequest &r);

    QString base_;
    QString mediaDir_;
    QByteArray accessCode_;
    Clock now_;
    DemoData demo_;
    bool demoFreeMode_ = false;
    int liveWindow_ = 30;
    qint64 frozenSequence_ = 0;
    QDeadlineTimer frozenUntil_{0};
    QJsonObject configOverrides_;
    ViewerCheck viewerOf_;

    QJsonObject currentConfig() const;
    bool freeMode() const;
    // The viewer's right to stream links; none means allowed, else the refusal to send.
    std::optional<HttpResponse> refuseStreams(const HttpRequest &r) const;
    bool mayHaveLinks(const HttpRequest &r) const;
};

// Draws the demo's images (team, league and channel logos, slide covers) as SVG.
QByteArray demoImageSvg(const QString &kind, const QString &name);

} // namespace orvane::reference
