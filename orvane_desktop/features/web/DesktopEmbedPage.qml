pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The embed screen: the stream's web page letterboxed to 16:9 on black, a thin overlay (back, title,
// reload, fullscreen) shown on pointer activity, a spinner while loading, and an error card when the
// page cannot be shown. Esc and Back stop every sound in the page before the screen closes.
FocusScope {
    id: screen
    objectName: "embedPage"
    required property DesktopEmbedPageController controller
    required property Navigator navigator
    // The web view is built once the page scripts are known, and then kept (hidden behind the error
    // card) so that Retry has a view to load into.
    property bool webBuilt: false
    readonly property bool wantWeb: controller.ready && !controller.hasError
    onWantWebChanged: if (wantWeb) webBuilt = true
    focus: true

    Component.onCompleted: {
        forceActiveFocus()
        controller.start()
    }
    Component.onDestruction: controller.close()
    Keys.onPressed: (event) => {
        if (screen.controller.handleKey(event.key, event.isAutoRepeat))
            event.accepted = true
    }
    // Esc leaves even while the page holds the keyboard (the web view may take it on a click).
    Shortcut {
        sequence: "Esc"
        context: Qt.WindowShortcut
        enabled: screen.visible && screen.StackView.status === StackView.Active
        onActivated: screen.controller.handleKey(Qt.Key_Escape, false)
    }
    Connections {
        target: screen.controller
        function onLeaveRequested() { screen.navigator.pop() }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.videoBackdrop
    }

    BoundLoader {
        id: webLoader
        objectName: "embedWebLoader"
        active: screen.webBuilt
        visible: !screen.controller.hasError
        readonly property size box: screen.controller.viewSize(screen.width, screen.height)
        width: box.width
        height: box.height
        anchors.centerIn: parent
        sourceComponent: OrvaneWebView {
            objectName: "embedWebView"
            client: screen.controller
            userAgent: screen.controller.userAgent
            initialUserScripts: screen.controller.userScripts
        }
    }

    Spinner {
        objectName: "embedSpinner"
        anchors.centerIn: parent
        visible: screen.controller.loading && !screen.controller.hasError
    }

    // Pointer activity anywhere shows the controls; the events still reach the page.
    Item {
        anchors.fill: parent
        visible: !screen.controller.hasError
        // The scene sends hover updates every frame while the page repaints: only real movement counts.
        HoverHandler {
            property point last: Qt.point(-1, -1)
            onPointChanged: {
                const p = point.position
                if (p.x === last.x && p.y === last.y)
                    return
                last = p
                screen.controller.show()
            }
        }
        PointHandler { onActiveChanged: if (active) screen.controller.show() }
    }

    Item {
        id: overlay
        objectName: "embedOverlay"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 96
        visible: !screen.controller.hasError && opacity > 0
        opacity: screen.controller.controlsVisible ? 1 : 0
        enabled: screen.controller.controlsVisible
        Behavior on opacity { NumberAnimation { duration: AppTheme.fadeMs } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.scrimStrong }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Row {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            IconButton {
                objectName: "embedBackButton"
                glyph: "arrow_back"
                text: "Back (Esc)"
                showToolTip: true
                fill: AppTheme.overlayButton
                hoverFill: AppTheme.overlayButtonHover
                onClicked: screen.controller.stopAndPop()
            }
            Text {
                textFormat: Text.PlainText
                objectName: "embedTitle"
                width: parent.width - 3 * 44 - 3 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: screen.controller.title
                color: AppTheme.text
                font.pixelSize: AppTheme.fontSubtitle
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            IconButton {
                objectName: "embedReloadButton"
                glyph: "refresh"
                text: "Reload"
                showToolTip: true
                fill: AppTheme.overlayButton
                hoverFill: AppTheme.overlayButtonHover
                onClicked: screen.controller.reload()
            }
            IconButton {
                objectName: "embedFullscreenButton"
                glyph: screen.controller.fullscreen ? "fullscreen_exit" : "fullscreen"
                text: "Fullscreen"
                showToolTip: true
                fill: AppTheme.overlayButton
                hoverFill: AppTheme.overlayButtonHover
                onClicked: { screen.controller.toggleFullscreen(); screen.controller.show() }
            }
        }
    }

    ProblemCard {
        objectName: "embedErrorCard"
        visible: screen.controller.hasError
        anchors.centerIn: parent
        width: 480
        glyph: "warning_amber"
        title: "Failed to load"
        message: screen.controller.errorMessage
        messageItem.objectName: "embedErrorMessage"
        PillButton {
            objectName: "embedRetryButton"
            glyph: "refresh"
            text: "Retry"
            onClicked: screen.controller.retry()
        }
        PillButton {
            objectName: "embedErrorBackButton"
            glyph: "arrow_back"
            text: "Back"
            outlined: true
            onClicked: screen.controller.stopAndPop()
        }
    }
}
