#include "features/web/web_view.h"

// Only the enumerations of these are used (no code of the web engine is called from here).
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace orvane {

Q_LOGGING_CATEGORY(lcWeb, "orvane.web", QtWarningMsg)

namespace {
constexpr auto bootstrapMarker = "orvane-referer";
// Chromium's code for a load that was cut short by the next one: not an error of the page.
constexpr int abortedLoad = -3;
constexpr std::chrono::milliseconds fullProgressGrace{150};
// A page that is being replaced may never answer a script; the caller must not wait for ever (leaving
// a screen waits for its stop script).
constexpr std::chrono::milliseconds evaluationLimit{2000};
} // namespace

struct WebViewBridge::Pending
{
    std::coroutine_handle<> waiting;
    ScriptResult result;
    bool done = false;
};

struct WebViewBridge::EvaluationAwaiter
{
    Pending *pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
    void await_resume() const noexcept { }
};

WebViewBridge::WebViewBridge(QObject *parent) : QObject(parent)
{
    fullProgress_.setSingleShot(true);
    fullProgress_.setInterval(fullProgressGrace);
    connect(&fullProgress_, &QTimer::timeout, this, [this] {
        if (client_ && clientObject_)
            client_->progressChanged(100);
    });
}

WebViewBridge::~WebViewBridge() { viewDestroyed(); }

void WebViewBridge::setClient(QObject *client)
{
    if (clientObject_ == client)
        return;
    clientObject_ = client;
    client_ = dynamic_cast<WebViewClient *>(client);
    if (client && !client_)
        qCWarning(lcWeb) << "web view client does not take web view reports:" << client;
    Q_EMIT clientChanged();
}

namespace {
constexpr auto profileName = "orvaneWebProfile";
constexpr auto engineAgentProperty = "orvaneEngineUserAgent";
} // namespace

QObject *WebViewBridge::sharedProfile(QQmlComponent *make)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || !make)
        return nullptr;
    if (QObject *profile = engine->findChild<QObject *>(QLatin1StringView(profileName), Qt::FindDirectChildrenOnly))
        return profile;
    // In the engine's root context: the view's own context goes with the view, and the profile's
    // handlers must keep running for the views after it.
    QObject *profile = make->create(engine->rootContext());
    if (!profile) {
        qCWarning(lcWeb) << "could not make the web profile:" << make->errorString();
        return nullptr;
    }
    // Kept by the engine, not by the view that made it: it outlives every view.
    profile->setObjectName(QLatin1StringView(profileName));
    QQmlEngine::setObjectOwnership(profile, QQmlEngine::CppOwnership);
    profile->setParent(engine);
    profile->setProperty(engineAgentProperty, profile->property("httpUserAgent"));
    return profile;
}

QString WebViewBridge::engineUserAgent() const
{
    QQmlEngine *engine = qmlEngine(this);
    const QObject *profile = engine ? engine->findChild<QObject *>(QLatin1StringView(profileName), Qt::FindDirectChildrenOnly) : nullptr;
    return profile ? profile->property(engineAgentProperty).toString() : QString();
}

void WebViewBridge::viewCreated()
{
    alive_ = true;
    if (client_ && clientObject_)
        client_->webViewCreated(this);
}

void WebViewBridge::viewDestroyed()
{
    if (!alive_)
        return;
    alive_ = false;
    if (client_ && clientObject_)
        client_->webViewCreated(nullptr);
    resumeAll();
}

void WebViewBridge::resumeAll()
{
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto &[id, p] : pending) {
        p->result = ScriptResult{false, false, {}, QStringLiteral("the web view went away")};
        p->done = true;
        if (p->waiting)
            p->waiting.resume();
    }
}

QUrl WebViewBridge::bootstrapBaseUrl(const QString &referer)
{
    QUrl base(referer);
    base.setFragment(QString::fromLatin1(bootstrapMarker));
    return base;
}

QString WebViewBridge::refererBootstrap(const QString &target)
{
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{target}).toJson(QJsonDocument::Compact));
    return QStringLiteral("<!DOCTYPE html><html><head><meta name=\"referrer\" content=\"unsafe-url\">"
                          "<script>location.replace(%1[0]);</script></head>"
                          "<body style=\"background:#000\"></body></html>")
        .arg(quoted);
}

void WebViewBridge::loadUrl(const QString &url, const QString &referer)
{
    if (!alive_)
        return;
    const QUrl target(url);
    if (referer.isEmpty() || !QUrl(referer).isValid() || QUrl(referer).scheme().isEmpty()) {
        bootstrapUrl_.clear();
        Q_EMIT loadUrlRequested(target);
        return;
    }
    // Chromium drops a Referer set on a request by hand; a document at the referring address that
    // moves itself to the target makes the first request carry it for real.
    bootstrapUrl_ = bootstrapBaseUrl(referer);
    Q_EMIT loadHtmlRequested(refererBootstrap(target.toString(QUrl::FullyEncoded)), bootstrapUrl_);
}

void WebViewBridge::loadHtml(const QString &html, const QString &baseUrl)
{
    if (!alive_)
        return;
    bootstrapUrl_.clear();
    Q_EMIT loadHtmlRequested(html, QUrl(baseUrl));
}

QCoro::Task<ScriptResult> WebViewBridge::evaluate(QString source)
{
    if (!alive_)
        co_return ScriptResult{false, false, {}, QStringLiteral("no web view")};
    Pending pending;
    const int id = ++nextId_;
    pending_[id] = &pending;
    QTimer::singleShot(evaluationLimit, this, [this, id] {
        finish(id, ScriptResult{false, false, {}, QStringLiteral("the page did not answer")});
    });
    Q_EMIT evaluateRequested(id, source);
    // Nothing of `this` is touched after the wait: the view may have gone meanwhile.
    co_await EvaluationAwaiter{&pending};
    co_return pending.result;
}

void WebViewBridge::evaluateAndForget(const QString &source)
{
    if (alive_)
        Q_EMIT evaluateRequested(0, source);
}

void WebViewBridge::evaluated(int id, const QVariant &result) { finish(id, ScriptResult{true, false, result, {}}); }

void WebViewBridge::finish(int id, ScriptResult result)
{
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    Pending *p = it->second;
    pending_.erase(it);
    p->result = std::move(result);
    p->done = true;
    if (p->waiting)
        p->waiting.resume();
}

bool WebViewBridge::isBootstrapEvent(const QUrl &url)
{
    if (bootstrapUrl_.isEmpty())
        return false;
    return url == bootstrapUrl_ || url.scheme() == QLatin1StringView("data") || url.isEmpty();
}

void WebViewBridge::handleLoading(const QUrl &address, int status, int errorCode, const QString &errorString)
{
    if (!client_ || !clientObject_)
        return;
    if (isBootstrapEvent(address) && status != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    const QString url = address.toString(QUrl::FullyEncoded);
    fullProgress_.stop();
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        bootstrapUrl_.clear();
        client_->loadStarted(url);
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        client_->loadStopped(url);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (errorCode == abortedLoad)
            break;
        bootstrapUrl_.clear();
        // WebEngineView reports failures of the main frame only.
        client_->receivedError(true, errorString);
        break;
    default: // stopped
        break;
    }
}

void WebViewBridge::handleProgress(int percent)
{
    if (!bootstrapUrl_.isEmpty() || !client_ || !clientObject_)
        return;
    // QtWebEngine reports 100 % just before the load's own end; the client hears of it only when the
    // end does not follow, so a finished load is reported once.
    if (percent >= 100) {
        fullProgress_.start();
        return;
    }
    fullProgress_.stop();
    client_->progressChanged(percent);
}

void WebViewBridge::handleNavigation(QObject *request)
{
    if (!request)
        return;
    const auto answer = [request](bool accept) {
        if (!QMetaObject::invokeMethod(request, accept ? "accept" : "reject"))
            qCWarning(lcWeb) << "could not answer a navigation request";
    };
    const QUrl target = request->property("url").toUrl();
    const int type = request->property("navigationType").toInt();
    // Typed navigations are the app's own loads (addresses and documents it asked for); a page
    // cannot start one.
    if (type == QWebEngineNavigationRequest::TypedNavigation || !client_ || !clientObject_) {
        answer(true);
        return;
    }
    // Pages and their frames navigate on the web only: no local files, no internal or foreign schemes.
    static const QStringList webSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"), QStringLiteral("data"),
                                        QStringLiteral("blob")};
    if (!webSchemes.contains(target.scheme().toLower())) {
        qCDebug(lcWeb) << "navigation to a non-web scheme refused:" << target.scheme();
        answer(false);
        return;
    }
    const NavigationAction action{target.toString(QUrl::FullyEncoded), target.host(), request->property("isMainFrame").toBool(),
                                  type == QWebEngineNavigationRequest::LinkClickedNavigation};
    answer(client_->shouldOverrideUrlLoading(action));
}

void WebViewBridge::handleNewWindow(QObject *request)
{
    if (!request)
        return;
    // Unanswered, the request opens nothing.
    if (client_ && clientObject_)
        client_->createWindow(request->property("requestedUrl").toUrl().toString(QUrl::FullyEncoded));
}

void WebViewBridge::handleConsoleMessage(const QString &message)
{
    if (client_ && clientObject_)
        client_->consoleMessage(message);
}

} // namespace orvane
