import QtQuick
import QtWebEngine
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
    // The shared off-the-record profile; this view's user agent (its own, else the engine's) is set
    // on it before the first load (web screens are shown one at a time).
    profile: WebProfiles.shared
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

    onLoadingChanged: (info) => webBridge.handleLoading(info)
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
        view.profile.httpUserAgent = view.userAgent !== "" ? view.userAgent : WebProfiles.engineUserAgent
        webBridge.installUserScripts(view.userScripts, view.initialUserScripts)
        webBridge.viewCreated()
    }
    Component.onDestruction: webBridge.viewDestroyed()
}
