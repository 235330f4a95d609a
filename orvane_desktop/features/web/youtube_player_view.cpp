/*
 * Builds the HTML document that hosts the player and turns the console lines it writes back into
 * player events. The link between the two halves is the prefix in the options: the document is
 * built with it, and the parser accepts only lines that start with it. webViewCreated therefore
 * renews the prefix, builds the document and loads it, in that order. Console messages then pass
 * through the parser to the callbacks, which the view's constructor connects to its signals.
 */
#include "features/web/youtube_player_view.h"

#include "constants/orvane_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace orvane {

YoutubeOrigins YoutubeOrigins::fromBuildSettings() { return {build::youtubeWebOrigin(), build::youtubeNocookieOrigin()}; }

// Leaves the quoting to the JSON writer: the text goes into a one-element array and the outer
// brackets are cut off again. The text a"b is written as ["a\"b"] and comes back as "a\"b", with
// its quotes.
QString jsStringLiteral(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // An HTML parser ends a script at its closing tag even inside a string literal, so "</" must
    // not appear as such. JavaScript reads "\/" as a plain slash, so the value stays the same.
    return QString::fromUtf8(array.mid(1, array.size() - 2)).replace(QStringLiteral("</"), QStringLiteral("<\\/"));
}

namespace {

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// Gives CSS order, with alpha last, whereas Qt's own ARGB names put it first. Components are
// padded to two digits, so opaque black is #000000ff.
QString YoutubePlayerBridge::colorToHex(const QColor &color)
{
    const QColor c = color.toRgb();
    return QStringLiteral("#%1%2%3%4")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .arg(c.alpha(), 2, 16, QLatin1Char('0'));
}

QString YoutubePlayerBridge::buildHtmlContent() const
{
    // All nine values go into one arg() call, which fills the placeholders in a single pass. With
    // chained calls, a "%3" inside a video id would be taken for a placeholder. The API script
    // comes after the inline one because it calls onYouTubeIframeAPIReady once loaded, which must
    // exist by then.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no\">\n"
               "<style>\n"
               "body { margin: 0; background-color: %1; }\n"
               ".video-container { position: relative; width: 100%; height: 100vh; }\n"
               "iframe { position: absolute; top: 0; left: 0; width: 100%; height: 100%; }\n"
               "</style>\n</head>\n<body>\n"
               "<div class=\"video-container\"><div id=\"player\"></div></div>\n"
               "<script>\n"
               "var player;\n"
               "function onYouTubeIframeAPIReady() {\n"
               "  player = new YT.Player('player', {\n"
               "    height: '100%', width: '100%', videoId: %2,\n"
               "    playerVars: { autoplay: %3, loop: %4, mute: %5, controls: %6, rel: 0, modestbranding: 1, start: %7, enablejsapi: 1 },\n"
               "    events: { onReady: function () { report('onReady'); }, onStateChange: onPlayerStateChange }\n"
               "  });\n"
               "}\n"
               "function report(name) {\n"
               "  if (!player || !player.getDuration || !player.getCurrentTime) return;\n"
               "  var d = player.getDuration(), c = player.getCurrentTime();\n"
               "  if (d === undefined || d === null || c === undefined || c === null) return;\n"
               "  %9\n"
               "}\n"
               "function onPlayerStateChange(e) {\n"
               "  if (e.data === YT.PlayerState.PLAYING) report('onPlay');\n"
               "  else if (e.data === YT.PlayerState.PAUSED) report('onPause');\n"
               "  else if (e.data === YT.PlayerState.ENDED) report('onFinish');\n"
               "}\n"
               "setInterval(function () { if (player && player.getCurrentTime) report('onTimeUpdate'); }, 1000);\n"
               "</script>\n"
               "<script src=%8></script>\n"
               "</body>\n</html>\n")
        .arg(colorToHex(options.backgroundColor), jsStringLiteral(options.videoId), flag(options.autoplay), flag(options.loop),
             flag(options.mute), flag(options.controls), QString::number(options.start),
             QStringLiteral("\"%1/iframe_api\"").arg(options.webOrigin.toHtmlEscaped()), reportStatement(options.consolePrefix));
}

// Four random words of eight padded hex digits each give 32 digits between "orvane-" and the
// closing space, 40 characters in all.
QString YoutubePlayerBridge::newConsolePrefix()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString prefix = QStringLiteral("orvane-");
    for (quint32 w : words)
        prefix += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return prefix + QLatin1Char(' ');
}

// The statement relies on the variables name, d and c of the function around it. With onPlay, 212
// and 3.5 it logs the prefix followed by "onPlay: (212.000, 3.500) {}".
QString YoutubePlayerBridge::reportStatement(const QString &prefix)
{
    // Times in plain decimal notation (never an exponent), three decimals.
    return QStringLiteral("console.log(%1 + name + ': (' + Number(d).toFixed(3) + ', ' + Number(c).toFixed(3) + ') {}');")
        .arg(jsStringLiteral(prefix));
}

std::optional<YoutubePlayerBridge::ConsoleLine> YoutubePlayerBridge::parseConsoleLine(const QString &message, const QString &prefix)
{
    // The whole message, from its first character to its last: the prefix, a known event, and two
    // numbers of bounded length.
    static const QRegularExpression line(QStringLiteral(
        R"re(\A(onReady|onPlay|onPause|onFinish|onTimeUpdate): \((\d{1,12}(?:\.\d{1,9})?), (\d{1,12}(?:\.\d{1,9})?)\) \{\}\z)re"));
    // Every message starts with an empty prefix, so without the first test a view that has no
    // prefix yet would accept lines from elsewhere.
    if (prefix.isEmpty() || !message.startsWith(prefix))
        return std::nullopt;
    // The prefix is cut off as plain text and is not part of the pattern, so one static expression
    // serves all prefixes and nothing needs escaping.
    const auto match = line.match(message.mid(prefix.size()));
    if (!match.hasMatch())
        return std::nullopt;
    bool okDuration = false, okCurrent = false;
    const double duration = match.captured(2).toDouble(&okDuration);
    const double current = match.captured(3).toDouble(&okCurrent);
    // The pattern lets twelve digits through, up to 999999999999, so the limit of maxSeconds has
    // to be checked on the number itself.
    const auto usable = [](bool ok, double v) { return ok && std::isfinite(v) && v >= 0 && v <= maxSeconds; };
    if (!usable(okDuration, duration) || !usable(okCurrent, current))
        return std::nullopt;
    return ConsoleLine{match.captured(1), duration, current};
}

void YoutubePlayerBridge::onConsoleMessage(WebViewController *, const QString &message) const
{
    const auto line = parseConsoleLine(message, options.consolePrefix);
    if (!line)
        return;
    // Calling an empty std::function throws, so callbacks that were not set are skipped.
    auto call = [&line](const Report &report) {
        if (report)
            report(line->duration, line->current);
    };
    if (line->event == QLatin1StringView("onReady")) {
        call(callbacks.ready);
    } else if (line->event == QLatin1StringView("onPlay")) {
        // Ready is therefore reported again each time playback resumes, and its receiver must cope
        // with repeats.
        call(callbacks.ready);
        call(callbacks.play);
    } else if (line->event == QLatin1StringView("onPause")) {
        call(callbacks.pause);
    } else if (line->event == QLatin1StringView("onFinish")) {
        call(callbacks.finish);
    } else if (line->event == QLatin1StringView("onTimeUpdate")) {
        call(callbacks.timeUpdate);
    }
}

YoutubePlayerViewState::YoutubePlayerViewState(QObject *parent) : QObject(parent)
{
    options.webOrigin = YoutubeOrigins::fromBuildSettings().web;
    callbacks.ready = [this](double d, double c) { Q_EMIT ready(d, c); };
    callbacks.play = [this](double d, double c) { Q_EMIT play(d, c); };
    callbacks.pause = [this](double d, double c) { Q_EMIT pause(d, c); };
    callbacks.finish = [this](double d, double c) { Q_EMIT finish(d, c); };
    callbacks.timeUpdate = [this](double d, double c) { Q_EMIT timeUpdate(d, c); };
}

void YoutubePlayerViewState::setVideoId(const QString &id)
{
    // An equal value emits nothing. A new one is only stored and announced: a document already
    // built keeps the id it was built with.
    if (options.videoId == id)
        return;
    options.videoId = id;
    Q_EMIT optionsChanged();
}

void YoutubePlayerViewState::setWebOrigin(const QString &origin)
{
    if (options.webOrigin == origin)
        return;
    options.webOrigin = origin;
    Q_EMIT optionsChanged();
}

QString YoutubePlayerViewState::renewConsolePrefix()
{
    options.consolePrefix = newConsolePrefix();
    return options.consolePrefix;
}

// A null controller replaces the stored one and loads nothing.
void YoutubePlayerViewState::webViewCreated(WebViewController *controller)
{
    controller_ = controller;
    if (!controller)
        return;
    // Must come before buildHtmlContent, which copies the prefix into the page; renewed
    // afterwards, the page's lines would no longer match.
    renewConsolePrefix();
    controller->loadHtml(buildHtmlContent(), options.webOrigin + QLatin1Char('/'));
    // The controller interface is not a QObject, so the cast goes across to the object that
    // implements it. The signal comes after the load request, so a receiver can load a document of
    // its own in place of this one.
    Q_EMIT webViewReady(dynamic_cast<QObject *>(controller));
}

void YoutubePlayerViewState::loadStopped(const QString &url) { Q_EMIT loadStop(dynamic_cast<QObject *>(controller_), url); }

void YoutubePlayerViewState::consoleMessage(const QString &message) { onConsoleMessage(controller_, message); }

} // namespace orvane
