pragma ComponentBehavior: Bound
import QtQuick
// The web channel module this imports has a version mismatch in its own type file (Qt 6.4).
import QtWebEngine // qmllint disable
import Orvane

// A web view for pages the app does not trust. It reports everything to its client through a
// WebViewBridge and gives the page no way into the app: pop-ups and new windows are refused, no
// permission is granted, downloads, dialogs and the context menu are suppressed, nothing is stored
// (off-the-record profile), and the page never takes the keyboard from the screen.
WebEngineView {
    id: view
    property alias client: webBridge.client
    property string userAgent: ""
    // [{ name, source }]: installed at document creation, in all frames, in the page's own world.
    property var initialUserScripts: []
    readonly property WebViewBridge bridge: webBridge

    backgroundColor: AppTheme.videoBackdrop
    activeFocusOnPress: false
    activeFocusOnTab: false
    // The one profile of the app's web views: off the record, so nothing a page stores is written to
    // disk; one for all pages keeps the web engine from growing with every page opened. It carries the
    // user agent of every view that uses it, so each view puts its own in place before it loads (web
    // screens are shown one at a time); a view that names none gets the engine's own, taken before any
    // view changed it (an empty agent would be sent empty). Made by the first view rather than held
    // in a singleton: the module's singletons are loaded with its first screen, and this one would
    // load the web engine at start.
    // Handed over as a plain object: the app's C++ does not link the web engine's QML types.
    profile: webBridge.sharedProfile(Qt.createComponent("WebProfile.qml")) // qmllint disable type
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.localContentCanAccessFileUrls: false
    settings.fullScreenSupportEnabled: true
    settings.showScrollBars: false
    settings.focusOnNavigationEnabled: false
    // The viewer opened the stream: that is the gesture.
    settings.playbackRequiresUserGesture: false
    // A link to a scheme the engine does not know never reaches the desktop's handlers.
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

    onLoadingChanged: (info) => webBridge.handleLoading(info.url, info.status, info.errorCode, info.errorString)
    onLoadProgressChanged: webBridge.handleProgress(loadProgress)
    onNavigationRequested: (request) => webBridge.handleNavigation(request)
    onNewWindowRequested: (request) => webBridge.handleNewWindow(request)
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceId) => webBridge.handleConsoleMessage(message)
    onContextMenuRequested: (request) => { request.accepted = true }
    onFeaturePermissionRequested: (origin, feature) => view.grantFeaturePermission(origin, feature, false)
    onJavaScriptDialogRequested: (request) => { request.accepted = true; request.dialogReject() }
    onFileDialogRequested: (request) => { request.accepted = true; request.dialogReject() }
    onColorDialogRequested: (request) => { request.accepted = true; request.dialogReject() }
    onAuthenticationDialogRequested: (request) => { request.accepted = true; request.dialogReject() }
    onRegisterProtocolHandlerRequested: (request) => request.reject()
    // An element of the page (the video) may fill the web view's box.
    onFullScreenRequested: (request) => request.accept()

    // No zoom: Ctrl+wheel never reaches the page, and any other zoom (a pinch, the page's own keys)
    // is put back at once.
    onZoomFactorChanged: if (zoomFactor !== 1.0) zoomFactor = 1.0
    Item {
        z: 1
        anchors.fill: parent
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: (event) => { event.accepted = true }
        }
    }

    WebViewBridge {
        id: webBridge
        onLoadUrlRequested: (address) => { view.url = address }
        onLoadHtmlRequested: (html, baseUrl) => view.loadHtml(html, baseUrl)
        onEvaluateRequested: (id, source) => view.runJavaScript(source, function (result) { webBridge.evaluated(id, result) })
    }

    Component.onCompleted: {
        view.profile.httpUserAgent = view.userAgent !== "" ? view.userAgent : webBridge.engineUserAgent()
        for (const entry of view.initialUserScripts) {
            const script = WebEngine.script()
            script.name = entry.name
            script.sourceCode = entry.source
            script.injectionPoint = WebEngineScript.DocumentCreation
            script.worldId = WebEngineScript.MainWorld
            script.runsOnSubFrames = true
            view.userScripts.insert(script)
        }
        webBridge.viewCreated()
    }
    Component.onDestruction: webBridge.viewDestroyed()
}
