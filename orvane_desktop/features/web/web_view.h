#pragma once

// The web view as the screens see it: a controller to load content and run scripts, and a client
// interface through which the view reports what happens. `WebViewBridge` implements the controller
// over a QML WebEngineView; pages get no API into the app (console messages are read, nothing else).

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;

#include <coroutine>
#include <map>
#include <optional>

#include <QUrl>

namespace orvane {

struct ScriptResult
{
    bool ok = false;
    // The platform cannot run scripts after load at all (user scripts still work).
    bool unsupported = false;
    QVariant value;
    QString error;
};

class WebViewController
{
public:
    virtual ~WebViewController() = default;
    // Loads an address; a "Referer" header is sent with the first request.
    virtual void loadUrl(const QString &url, const QString &referer) = 0;
    // Loads markup as a document of the base URL's origin.
    virtual void loadHtml(const QString &html, const QString &baseUrl) = 0;
    // Runs a script in the page and gives its result; a failed run or a view that went away gives
    // `ok` false.
    virtual QCoro::Task<ScriptResult> evaluate(QString source) = 0;
    virtual void evaluateAndForget(const QString &source) = 0;
};

struct NavigationAction
{
    QString url;
    QString host;
    bool isMainFrame = true;
    bool isLinkActivation = false;
};

class WebViewClient
{
public:
    virtual ~WebViewClient() = default;
    virtual void webViewCreated(WebViewController *controller) = 0;
    virtual void loadStarted(const QString &) { }
    virtual void loadStopped(const QString &) { }
    virtual void progressChanged(int) { }
    virtual void receivedError(bool /*isMainFrame*/, const QString & /*description*/) { }
    // True lets the navigation go ahead.
    virtual bool shouldOverrideUrlLoading(const NavigationAction &) { return true; }
    // True when the client opened the window itself (it never does).
    virtual bool createWindow(const QString & /*url*/) { return false; }
    virtual void consoleMessage(const QString &) { }
};

class WebViewBridge : public QObject, public WebViewController
{
    Q_OBJECT
    QML_ELEMENT
    // The screen's controller; it must implement WebViewClient.
    Q_PROPERTY(QObject *client READ client WRITE setClient NOTIFY clientChanged)
public:
    explicit WebViewBridge(QObject *parent = nullptr);
    ~WebViewBridge() override;

    QObject *client() const { return clientObject_; }
    void setClient(QObject *client);

    void loadUrl(const QString &url, const QString &referer) override;
    void loadHtml(const QString &html, const QString &baseUrl) override;
    QCoro::Task<ScriptResult> evaluate(QString source) override;
    void evaluateAndForget(const QString &source) override;

    // The one profile of the app's web views (one per QML engine), made from `make` by the first
    // view that asks; see OrvaneWebView.qml.
    Q_INVOKABLE QObject *sharedProfile(QQmlComponent *make);
    // The engine's own user agent, read from the shared profile before any view changed it.
    Q_INVOKABLE QString engineUserAgent() const;

    // Called by the view. The web engine's objects come as plain objects and values, read through
    // their properties and invokable methods: the app does not link the web engine, which is loaded
    // with the first web view (the view's QML imports it).
    Q_INVOKABLE void viewCreated();
    Q_INVOKABLE void viewDestroyed();
    // A loading report (WebEngineLoadingInfo's url, status, errorCode and errorString).
    Q_INVOKABLE void handleLoading(const QUrl &url, int status, int errorCode, const QString &errorString);
    Q_INVOKABLE void handleProgress(int percent);
    // A WebEngineNavigationRequest: accepted or rejected here.
    Q_INVOKABLE void handleNavigation(QObject *request);
    // A WebEngineNewWindowRequest: never answered, so it opens nothing.
    Q_INVOKABLE void handleNewWindow(QObject *request);
    Q_INVOKABLE void handleConsoleMessage(const QString &message);
    Q_INVOKABLE void evaluated(int id, const QVariant &result);

    // The tiny document that sends the wanted Referer: it lives at the referring address, asks for the
    // full address as referrer, and replaces itself with the target.
    static QString refererBootstrap(const QString &target);
    // The referring address with the marker by which the bootstrap's own load events are recognised.
    static QUrl bootstrapBaseUrl(const QString &referer);

Q_SIGNALS:
    void clientChanged();
    // Asks the view to act.
    void loadUrlRequested(const QUrl &url);
    void loadHtmlRequested(const QString &html, const QUrl &baseUrl);
    void evaluateRequested(int id, const QString &source);

private:
    struct Pending;
    struct EvaluationAwaiter;
    bool isBootstrapEvent(const QUrl &url);
    void finish(int id, ScriptResult result);
    void resumeAll();

    QPointer<QObject> clientObject_;
    WebViewClient *client_ = nullptr;
    bool alive_ = false;
    int nextId_ = 0;
    std::map<int, Pending *> pending_;
    QUrl bootstrapUrl_;
    QTimer fullProgress_;
};

} // namespace orvane
