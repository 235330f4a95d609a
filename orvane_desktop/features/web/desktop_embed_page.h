#pragma once

#include "features/web/embed_rules.h"
#include "features/web/embed_scripts.h"
#include "features/web/web_view.h"
#include "models/link_model.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace orvane {

class DesktopServices;

// The embed screen's controller: shows a stream's web page (or the service's HTML snippet) and keeps
// it on its stream. Main-frame navigations away from the page are refused and the first content is
// loaded again (at most once per 2 seconds), pop-ups never open, the page scripts clean it of ads,
// the link's custom script is injected after each load, and leaving stops every sound first.
class DesktopEmbedPage : public QObject, public WebViewClient
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopEmbedPageController)
    QML_UNCREATABLE("made by the stream dispatch")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString userAgent READ userAgent CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    // The web view's initial user scripts, as {name, source} maps; fixed once the screen is ready.
    Q_PROPERTY(QVariantList userScripts READ userScriptList NOTIFY changed)
public:
    static inline const QString defaultUserAgent = QStringLiteral(
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15");

    DesktopEmbedPage(LinkModel link, DesktopServices *services, QString title, platform::WindowManager *window, QObject *parent = nullptr);
    ~DesktopEmbedPage() override;

    // Opening: listens to the window, prepares the initial content, resolves the configuration,
    // starts the hide timer.
    Q_INVOKABLE void start();
    // Closing: stops listening, leaves fullscreen, ends injections and stops the page's media.
    Q_INVOKABLE void close();

    Q_INVOKABLE void show();
    Q_INVOKABLE void reload()
    {
        reloadOriginalContent(QStringLiteral("manual reload"));
        show();
    }
    Q_INVOKABLE void retry() { reloadOriginalContent(QStringLiteral("error retry")); }
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void stopAndPop();
    // A key press; returns whether the screen used it.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat = false);
    // The web view's box in the available area.
    Q_INVOKABLE QSizeF viewSize(qreal availableWidth, qreal availableHeight) const
    {
        return desktopEmbedViewSize({availableWidth, availableHeight});
    }

    QString title() const { return title_; }
    QString userAgent() const { return userAgent_; }
    bool loading() const { return loading_; }
    QString errorMessage() const { return errorMessage_.value_or(QString()); }
    bool hasError() const { return errorMessage_.has_value(); }
    bool ready() const { return ready_; }
    bool fullscreen() const { return fullscreen_; }
    bool controlsVisible() const { return controlsVisible_; }
    bool stopped() const { return stopped_; }
    bool pageLoaded() const { return pageLoaded_; }
    QList<EmbedUserScript> userScripts() const { return userScripts_; }
    QVariantList userScriptList() const;
    const std::optional<QString> &initialUrl() const { return initialUrl_; }
    QString initialHost() const { return initialHost_; }

    // The request headers of the first request and every reload: the link's Referer, if any.
    QList<std::pair<QString, QString>> embedHeaders() const;

    // WebViewClient
    void webViewCreated(WebViewController *controller) override;
    void loadStarted(const QString &url) override;
    void loadStopped(const QString &url) override;
    void progressChanged(int percent) override;
    void receivedError(bool isMainFrame, const QString &description) override;
    bool shouldOverrideUrlLoading(const NavigationAction &action) override;
    bool createWindow(const QString &url) override;

    // Shorter waits for tests.
    struct Timing
    {
        std::chrono::milliseconds hideAfter{4000};
        std::chrono::milliseconds recoveryWait{120};
        std::chrono::milliseconds recoveryThrottle{2000};
        std::chrono::milliseconds verificationWait{900};
        std::chrono::milliseconds retryBase{500};
        std::chrono::milliseconds retryStep{250};
    };
    void setTiming(Timing timing) { timing_ = timing; }

    bool isClosed() const { return closed_; }

Q_SIGNALS:
    // The screen has closed (its page is going away).
    void closed();
    void changed();
    void leaveRequested();

private:
    void initWebView();
    QCoro::Task<> resolveEmbedConfig();
    std::optional<QString> loadContent(bool resetThrottle);
    void reloadOriginalContent(const QString &reason, bool resetRedirectRecoveryThrottle = true);
    QCoro::Task<> recoverFromBlockedRedirect();
    void startHideTimer();
    QCoro::Task<std::optional<QVariant>> evaluateJavascript(QString source, QString label);
    QCoro::Task<> injectBaseStyle();
    QCoro::Task<> injectCustomScript();
    QCoro::Task<> injectAfterLoad();
    QCoro::Task<> stopWebViewPlayback();
    QCoro::Task<> stopThenPop();
    bool active() const { return !closed_ && !stopped_; }
    void setFullscreenFlag(bool on);

    LinkModel link_;
    QPointer<DesktopServices> services_;
    QString title_;
    QPointer<platform::WindowManager> window_;
    QList<QMetaObject::Connection> windowConnections_;
    Timing timing_;

    QString userAgent_;
    WebViewController *controller_ = nullptr;
    std::optional<QString> initialRequest_;
    std::optional<QString> initialData_;
    bool loading_ = true;
    bool stopped_ = false;
    std::optional<QString> errorMessage_;
    int injectionGeneration_ = 0;
    bool fullscreen_ = false;
    bool ready_ = false;
    bool evaluationAvailable_ = true;
    bool unavailabilityLogged_ = false;
    std::optional<ConfigModel> resolvedConfig_;
    std::optional<std::chrono::steady_clock::time_point> lastRedirectRecovery_;
    bool controlsVisible_ = true;
    QTimer hideTimer_;
    bool pageLoaded_ = false;
    std::optional<QString> initialUrl_;
    QString initialHost_;
    QList<EmbedUserScript> userScripts_;
    bool started_ = false;
    bool closed_ = false;
    bool initialContentLoaded_ = false;
    bool leaving_ = false;
};

} // namespace orvane
