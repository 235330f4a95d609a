#pragma once

// The YouTube player view: one video in a web view through YouTube's IFrame Player API, with
// YouTube's own controls hidden. The page reports the player's events as console lines of a fixed
// format, "<event>: (<duration>, <current time>) {}", which the view parses into callbacks.

#include "features/web/web_view.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvane {

// A text as a JavaScript string literal that is also safe inside an HTML script element.
QString jsStringLiteral(const QString &text);

// YouTube's origins; build settings by default, a local stand-in in tests.
struct YoutubeOrigins
{
    QString web; // the IFrame Player API's home
    QString nocookie; // the privacy-enhanced embed origin
    static YoutubeOrigins fromBuildSettings();
};

// The document builder and the console-protocol parser of the view.
class YoutubePlayerBridge
{
public:
    struct Options
    {
        QString videoId;
        bool autoplay = true;
        bool loop = false;
        bool mute = false;
        bool controls = false;
        double start = 0;
        QColor backgroundColor = Qt::black;
        QString webOrigin;
        // Starts every protocol line the document writes; new for every document loaded, so that
        // nothing but the app's own document can write a line the app accepts.
        QString consolePrefix;
    };
    using Report = std::function<void(double duration, double current)>;
    struct Callbacks
    {
        Report ready, play, pause, finish, timeUpdate;
    };

    struct ConsoleLine
    {
        QString event;
        double duration = 0;
        double current = 0;
    };

    virtual ~YoutubePlayerBridge() = default;

    QString buildHtmlContent() const;
    static QString colorToHex(const QColor &color);
    // The longest time the protocol carries (a live stream's duration may be large, never more).
    static constexpr double maxSeconds = 1e8;
    // A random prefix for one document's protocol lines.
    static QString newConsolePrefix();
    // The message when it is exactly one protocol line with this prefix: a known event and two finite
    // times in plain decimal notation within 0 … maxSeconds. Anything else is none.
    static std::optional<ConsoleLine> parseConsoleLine(const QString &message, const QString &prefix);
    // The script statement a document uses to report an event: the prefix, the name and both times.
    static QString reportStatement(const QString &prefix);
    // Parses a console message and calls the matching callbacks ("onPlay" counts as ready, then play).
    void onConsoleMessage(WebViewController *controller, const QString &message) const;

    Options options;
    Callbacks callbacks;
};

// The view as QML uses it: it loads its own document when the web view exists, then hands the web
// view's controller to its user, and reports the player's events as signals.
class YoutubePlayerViewState : public QObject, public WebViewClient, public YoutubePlayerBridge
{
    Q_OBJECT
    QML_NAMED_ELEMENT(YoutubePlayerViewState)
    Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY optionsChanged)
    Q_PROPERTY(QString webOrigin READ webOrigin WRITE setWebOrigin NOTIFY optionsChanged)
public:
    explicit YoutubePlayerViewState(QObject *parent = nullptr);

    QString videoId() const { return options.videoId; }
    void setVideoId(const QString &id);
    QString webOrigin() const { return options.webOrigin; }
    void setWebOrigin(const QString &origin);
    // A fresh prefix for a document about to be loaded into this view by its user; lines with the
    // earlier prefix are no longer accepted.
    Q_INVOKABLE QString renewConsolePrefix();

    void webViewCreated(WebViewController *controller) override;
    void loadStopped(const QString &url) override;
    void consoleMessage(const QString &message) override;

Q_SIGNALS:
    void optionsChanged();
    void ready(double duration, double current);
    void play(double duration, double current);
    void pause(double duration, double current);
    void finish(double duration, double current);
    void timeUpdate(double duration, double current);
    void webViewReady(QObject *controller);
    void loadStop(QObject *controller, const QString &url);

private:
    WebViewController *controller_ = nullptr;
};

} // namespace orvane
