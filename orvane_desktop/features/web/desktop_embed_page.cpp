/*
 * Drives one embedded web page from opening to leaving, through web view callbacks and coroutines
 * that share this object's flags. start() prepares the first content and resolves the
 * configuration, webViewCreated() loads that content, a finished load starts the script injection,
 * and a refused navigation leads to a throttled reload. Closing and stopping both raise
 * injectionGeneration_, which ends a running injection at its next check. The page may be
 * destroyed while a coroutine waits, so those that use members afterwards hold a QPointer to it
 * and test that first.
 */
#include "features/web/desktop_embed_page.h"

#include "core/desktop_services.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QUrl>

namespace orvane {

Q_LOGGING_CATEGORY(lcEmbed, "orvane.embed", QtWarningMsg)

namespace {
// Script results may arrive as a bool, a number or text, so 1, "1" and "true" all count. An
// invalid variant reads as empty text and is false.
bool isTrue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    return text == QLatin1StringView("true") || text == QLatin1StringView("1");
}
} // namespace

DesktopEmbedPage::DesktopEmbedPage(LinkModel link, DesktopServices *services, QString title, platform::WindowManager *window,
                                   QObject *parent)
    : QObject(parent), link_(std::move(link)), services_(services), title_(title.trimmed()), window_(window)
{
    const QString text = link_.url.value_or(QString());
    initialUrl_ = inferDesktopEmbedInitialUrl(text);
    initialHost_ = inferDesktopEmbedInitialHost(text);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        if (closed_ || stopped_)
            return;
        controlsVisible_ = false;
        Q_EMIT changed();
    });
}

// close() still sends the stop script from here. A reply that arrives after destruction finds the
// coroutine's guard null, and the blank document is then not loaded.
DesktopEmbedPage::~DesktopEmbedPage()
{
    if (!closed_)
        close();
}

QVariantList DesktopEmbedPage::userScriptList() const
{
    QVariantList list;
    for (const EmbedUserScript &script : userScripts_)
        list << QVariantMap{{QStringLiteral("name"), script.name}, {QStringLiteral("source"), script.source}};
    return list;
}

// Returns at most one entry, which is why the loaders can pass first().second straight to
// loadUrl().
QList<std::pair<QString, QString>> DesktopEmbedPage::embedHeaders() const
{
    const QString referer = link_.referer.value_or(QString()).trimmed();
    if (referer.isEmpty())
        return {};
    return {{QStringLiteral("Referer"), referer}};
}

void DesktopEmbedPage::start()
{
    if (started_)
        return;
    started_ = true;
    if (window_) {
        windowConnections_ << connect(window_, &platform::WindowManager::enteredFullScreen, this, [this] { setFullscreenFlag(true); });
        windowConnections_ << connect(window_, &platform::WindowManager::leftFullScreen, this, [this] { setFullscreenFlag(false); });
    }
    // Must come before resolveEmbedConfig(): with a cached configuration that coroutine finishes
    // without waiting and announces ready, and a web view made in response needs the initial
    // content to be in place.
    initWebView();
    QCoro::connect(resolveEmbedConfig(), this, [] {});
    startHideTimer();
}

void DesktopEmbedPage::close()
{
    if (closed_)
        return;
    // Set before the signal, so a handler that calls close() again returns at once.
    closed_ = true;
    Q_EMIT closed();
    // The window is disconnected before it is asked to leave fullscreen, so its answer no longer
    // comes back to this page.
    for (const auto &c : windowConnections_)
        disconnect(c);
    windowConnections_.clear();
    if (fullscreen_ && window_)
        window_->setFullScreen(false);
    hideTimer_.stop();
    ++injectionGeneration_;
    QCoro::connect(stopWebViewPlayback(), this, [] {});
}

void DesktopEmbedPage::setFullscreenFlag(bool on)
{
    if (closed_ || fullscreen_ == on)
        return;
    fullscreen_ = on;
    Q_EMIT changed();
}

void DesktopEmbedPage::initWebView()
{
    const QString agent = link_.userAgent.value_or(QString()).trimmed();
    userAgent_ = agent.isEmpty() ? defaultUserAgent : agent;
    const QString url = link_.url.value_or(QString()).trimmed();
    // A blank address becomes ready here, without waiting for the configuration, so the error can
    // be shown straight away.
    if (url.isEmpty()) {
        loading_ = false;
        errorMessage_ = QStringLiteral("Invalid URL");
        ready_ = true;
        Q_EMIT changed();
        return;
    }
    // Text that does not begin with "http" is taken as an HTML snippet. One of the two members is
    // set, and webViewCreated() chooses the loader by it.
    if (url.startsWith(QLatin1StringView("http")))
        initialRequest_ = url;
    else
        initialData_ = url;
}

// Uses the services' cached configuration or fetches one. A failed fetch is only logged: the page
// still becomes ready, with no configuration.
QCoro::Task<> DesktopEmbedPage::resolveEmbedConfig()
{
    QPointer<DesktopEmbedPage> guard(this);
    // Guarded separately from the page, because either can go away during the request.
    QPointer<DesktopServices> services = services_;
    std::optional<ConfigModel> config;
    if (services)
        config = services->config();
    if (!config && services) {
        QString failure;
        try {
            auto task = services->configApi()->get(services->identity().platform);
            const ResponseModel response = co_await task;
            if (response.status) {
                if (auto fetched = response.dataAs<ConfigModel>()) {
                    config = fetched;
                    if (services)
                        services->setConfig(fetched);
                }
            } else {
                failure = response.message;
            }
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            qCDebug(lcEmbed).noquote() << QStringLiteral("Desktop embed config fetch failed: ") + failure;
    }
    if (!guard || closed_)
        co_return;
    resolvedConfig_ = config;
    // The scripts are filled in before ready_ and announced by the same signal, so a listener that
    // sees ready also sees the final list.
    userScripts_ = prepareDesktopEmbedInitialUserScripts(resolvedConfig_, link_.url.value_or(QString()));
    ready_ = true;
    Q_EMIT changed();
}

void DesktopEmbedPage::webViewCreated(WebViewController *controller)
{
    // A null controller clears the pointer and leaves the first load still to be done. A later
    // controller replaces the pointer but does not load the content again.
    controller_ = controller;
    if (!controller_ || initialContentLoaded_)
        return;
    initialContentLoaded_ = true;
    const auto headers = embedHeaders();
    if (initialRequest_)
        controller_->loadUrl(*initialRequest_, headers.isEmpty() ? QString() : headers.first().second);
    else if (initialData_)
        controller_->loadHtml(*initialData_, QStringLiteral("about:blank"));
    else if (active() && loading_)
        loadContent(true); // no content to show: the error card says why
}

std::optional<QString> DesktopEmbedPage::loadContent(bool resetThrottle)
{
    if (!controller_)
        return std::nullopt;
    const QString url = link_.url.value_or(QString()).trimmed();
    if (url.isEmpty()) {
        if (active()) {
            loading_ = false;
            errorMessage_ = QStringLiteral("Invalid URL");
            Q_EMIT changed();
        }
        return std::nullopt;
    }
    // The navigation check receives this flag, so each load has to begin as not yet loaded.
    pageLoaded_ = false;
    // A manual reload or retry forgets the last recovery, so the next blocked redirect can be
    // answered immediately.
    if (resetThrottle)
        lastRedirectRecovery_.reset();
    if (url.startsWith(QLatin1StringView("http"))) {
        const auto headers = embedHeaders();
        controller_->loadUrl(url, headers.isEmpty() ? QString() : headers.first().second);
    } else {
        controller_->loadHtml(url, QStringLiteral("about:blank"));
    }
    return std::nullopt;
}

void DesktopEmbedPage::reloadOriginalContent(const QString &reason, bool resetRedirectRecoveryThrottle)
{
    if (!active())
        return;
    // State is changed before loading, so the old error disappears at once and the loadStarted()
    // that follows finds loading_ already true and emits nothing.
    loading_ = true;
    errorMessage_.reset();
    Q_EMIT changed();
    if (const auto error = loadContent(resetRedirectRecoveryThrottle)) {
        qCDebug(lcEmbed).noquote() << QStringLiteral("[embed] %1 failed: %2").arg(reason, *error);
        if (active()) {
            loading_ = false;
            errorMessage_ = *error;
            Q_EMIT changed();
        }
    }
}

// Here true lets the navigation go ahead and false refuses it. The recovery waits before it
// reloads, so the refusal is returned to the web view first.
bool DesktopEmbedPage::shouldOverrideUrlLoading(const NavigationAction &action)
{
    const EmbedNavigation navigation{action.isMainFrame, action.isLinkActivation, action.host, action.url};
    if (!shouldBlockDesktopEmbedNavigation(initialHost_, pageLoaded_, initialUrl_, navigation))
        return true;
    qCDebug(lcEmbed).noquote() << QStringLiteral("[embed] blocked navigation host: ") + action.host;
    QCoro::connect(recoverFromBlockedRedirect(), this, [] {});
    return false;
}

QCoro::Task<> DesktopEmbedPage::recoverFromBlockedRedirect()
{
    QPointer<DesktopEmbedPage> guard(this);
    const auto now = std::chrono::steady_clock::now();
    // With the default timing, blocks at 0 and 500 ms cause one reload, since 500 is below 2000; a
    // block at 2100 ms causes another.
    if (lastRedirectRecovery_ && now - *lastRedirectRecovery_ < timing_.recoveryThrottle)
        co_return;
    // Recorded before the wait, so further blocks during that wait are already throttled.
    lastRedirectRecovery_ = now;
    co_await QCoro::sleepFor(timing_.recoveryWait);
    if (!guard || !active())
        co_return;
    // Passing false keeps the time just recorded. Clearing it would let a page that redirects on
    // each load restart the reload without any pause.
    reloadOriginalContent(QStringLiteral("blocked redirect recovery"), false);
}

bool DesktopEmbedPage::createWindow(const QString &url)
{
    qCDebug(lcEmbed).noquote() << QStringLiteral("[embed] blocked popup host: ") + QUrl(url).host();
    return false;
}

void DesktopEmbedPage::loadStarted(const QString &)
{
    if (!active() || loading_)
        return;
    loading_ = true;
    Q_EMIT changed();
}

// errorMessage_ is left alone, so an error received during the load stays visible after it stops.
void DesktopEmbedPage::loadStopped(const QString &)
{
    if (!active())
        return;
    pageLoaded_ = true;
    loading_ = false;
    Q_EMIT changed();
    QCoro::connect(injectAfterLoad(), this, [] {});
}

QCoro::Task<> DesktopEmbedPage::injectAfterLoad()
{
    QPointer<DesktopEmbedPage> guard(this);
    co_await injectBaseStyle();
    if (!guard)
        co_return;
    co_await injectCustomScript();
}

// Treats 100 percent as the end of a load when loadStopped() has not come yet. If that follows,
// its injection run replaces the one started here.
void DesktopEmbedPage::progressChanged(int percent)
{
    if (percent < 100 || !active() || !loading_)
        return;
    pageLoaded_ = true;
    loading_ = false;
    Q_EMIT changed();
    QCoro::connect(injectBaseStyle(), this, [] {});
    QCoro::connect(injectCustomScript(), this, [] {});
}

void DesktopEmbedPage::receivedError(bool isMainFrame, const QString &description)
{
    // A failing subframe, such as an embedded advert, does not turn the whole page into an error.
    if (!isMainFrame || !active())
        return;
    loading_ = false;
    errorMessage_ = description;
    Q_EMIT changed();
}

void DesktopEmbedPage::show()
{
    if (closed_)
        return;
    if (!controlsVisible_) {
        controlsVisible_ = true;
        Q_EMIT changed();
    }
    startHideTimer();
}

void DesktopEmbedPage::startHideTimer() { hideTimer_.start(timing_.hideAfter); }

// The flag flips before the window answers, so the interface reacts at once. The window's event
// then finds the same value in setFullscreenFlag() and emits nothing more.
void DesktopEmbedPage::toggleFullscreen()
{
    const bool target = !fullscreen_;
    fullscreen_ = target;
    Q_EMIT changed();
    // The window answers with its own fullscreen events; a request that fails changes nothing here.
    if (window_)
        window_->setFullScreen(target);
}

bool DesktopEmbedPage::handleKey(int key, bool autoRepeat)
{
    // Repeats from a held Esc are not used, and other keys are reported as unused so that they can
    // be handled elsewhere.
    if (key != Qt::Key_Escape || autoRepeat)
        return false;
    stopAndPop();
    return true;
}

void DesktopEmbedPage::stopAndPop()
{
    // One leave at a time: a second Esc while the page is being stopped changes nothing.
    if (leaving_)
        return;
    // Never cleared again: a page leaves once.
    leaving_ = true;
    QCoro::connect(stopThenPop(), this, [] {});
}

QCoro::Task<> DesktopEmbedPage::stopThenPop()
{
    QPointer<DesktopEmbedPage> guard(this);
    co_await stopWebViewPlayback();
    // A page that was closed during the wait has already announced its end, so it does not ask to
    // leave as well.
    if (guard && !closed_)
        Q_EMIT leaveRequested();
}

// Takes its strings by value because the coroutine can outlive the caller's temporaries. An empty
// result means that evaluation is unavailable, the script failed or the page has gone; callers
// cannot tell which.
QCoro::Task<std::optional<QVariant>> DesktopEmbedPage::evaluateJavascript(QString source, QString label)
{
    if (!evaluationAvailable_ || !controller_)
        co_return std::nullopt;
    QPointer<DesktopEmbedPage> guard(this);
    auto task = controller_->evaluate(source);
    const ScriptResult result = co_await task;
    if (!guard)
        co_return std::nullopt;
    if (result.unsupported) {
        // Unsupported is remembered for the life of the page: later calls return without asking
        // the controller, and the reason is logged once.
        evaluationAvailable_ = false;
        if (!unavailabilityLogged_) {
            unavailabilityLogged_ = true;
            qCDebug(lcEmbed).noquote() << QStringLiteral(
                                              "[embed] runtime JavaScript injection unavailable; initial user scripts are still active. ")
                    + result.error;
        }
        co_return std::nullopt;
    }
    if (!result.ok) {
        qCDebug(lcEmbed).noquote() << label + QStringLiteral(" failed: ") + result.error;
        co_return std::nullopt;
    }
    co_return result.value;
}

QCoro::Task<> DesktopEmbedPage::injectBaseStyle()
{
    auto task = evaluateJavascript(embed_scripts::baseStyle(), QStringLiteral("Desktop embed base style injection"));
    co_await task;
}

QCoro::Task<> DesktopEmbedPage::injectCustomScript()
{
    QPointer<DesktopEmbedPage> guard(this);
    // Raised even when there turns out to be no script, so an older run still ends.
    const int token = ++injectionGeneration_;
    const std::optional<ConfigModel> config = resolvedConfig_ ? resolvedConfig_ : services_ ? services_->config() : std::nullopt;
    const auto script = prepareDesktopEmbedScript(config, link_.customScript);
    if (!script)
        co_return;
    // The run ends as soon as a newer run, a stop or the screen's end takes over.
    auto current = [&] { return guard && controller_ && !closed_ && injectionGeneration_ == token; };
    // Each attempt injects the base style before the script, after it and again after the
    // verification wait, then asks the page whether the script took effect. The run stops at the
    // first yes.
    constexpr int attempts = 6;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!current())
            co_return;
        co_await injectBaseStyle();
        // Once the view has reported evaluation as unsupported, further attempts could not
        // succeed, so the run ends instead of waiting through them.
        if (!current() || !evaluationAvailable_)
            co_return;
        {
            auto run = evaluateJavascript(*script, QStringLiteral("Desktop embed script injection"));
            co_await run;
        }
        if (!current())
            co_return;
        co_await injectBaseStyle();
        if (!current() || !evaluationAvailable_)
            co_return;
        co_await QCoro::sleepFor(timing_.verificationWait);
        if (!current())
            co_return;
        co_await injectBaseStyle();
        if (!current())
            co_return;
        auto verify =
            evaluateJavascript(QString::fromLatin1(embed_scripts::verification), QStringLiteral("Desktop embed script verification"));
        const auto verified = co_await verify;
        if (!current())
            co_return;
        // A failed verification call has no value and counts as not verified, which leads to
        // another attempt.
        if (verified && isTrue(*verified))
            co_return;
        // The default pauses after the first five attempts are 500, 750, 1000, 1250 and 1500 ms;
        // none follows the sixth.
        if (attempt < attempts - 1)
            co_await QCoro::sleepFor(timing_.retryBase + timing_.retryStep * attempt);
    }
}

QCoro::Task<> DesktopEmbedPage::stopWebViewPlayback()
{
    if (stopped_)
        co_return;
    QPointer<DesktopEmbedPage> guard(this);
    // Set before the first wait, so active() turns false at once and a second call returns without
    // sending the script again. evaluateJavascript() does not test this flag, so the stop script
    // itself still runs.
    stopped_ = true;
    ++injectionGeneration_;
    if (!controller_)
        co_return;
    auto stop = evaluateJavascript(embed_scripts::stopPlayback(), QStringLiteral("Desktop embed stop script"));
    co_await stop;
    // The controller is tested again because webViewCreated() may have cleared it during the wait.
    if (!guard || !controller_) {
        if (guard)
            qCDebug(lcEmbed) << "Desktop embed blank load failed: the web view went away";
        co_return;
    }
    controller_->loadHtml(embed_scripts::blankDocument(), QStringLiteral("about:blank"));
}

} // namespace orvane
