pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Orvane

// The mini-player: a small frameless window above all others that keeps the player's stream going
// (the same player, not a new connection). Drag it by the picture, resize it from its top-left
// corner (it stays 16:9); double-click or P brings the full player back, Esc or × closes it. What
// the full screen shows over the picture shows here too, at this window's size: the spinner while
// opening, the retry counter, the hand-over to the next server, and the error card with its retry.
Window {
    id: mini
    objectName: "miniPlayerWindow"
    required property MiniPlayer host
    readonly property DesktopPlayerPageController controller: host.controller
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    title: controller ? controller.title : ""
    color: AppTheme.videoBackdrop
    minimumWidth: 256
    minimumHeight: 144
    x: host.geometry.x
    y: host.geometry.y
    width: host.geometry.width
    height: host.geometry.height
    visible: true
    // Closed by the desktop (its shortcut for closing windows, a taskbar menu): the player closes too,
    // rather than playing on with nothing on screen.
    onClosing: if (controller) controller.leave()

    // 16:9 whichever edge the viewer dragged.
    onWidthChanged: {
        const wanted = Math.round(width * 9 / 16)
        if (Math.abs(height - wanted) > 1)
            height = wanted
        remember.restart()
    }
    onHeightChanged: {
        const wanted = Math.round(height * 16 / 9)
        if (Math.abs(width - wanted) > 2 && !resizing.active)
            width = wanted
        remember.restart()
    }
    onXChanged: remember.restart()
    onYChanged: remember.restart()
    Timer {
        id: remember
        interval: 400
        onTriggered: mini.host.rememberGeometry(Qt.rect(mini.x, mini.y, mini.width, mini.height))
    }
    QtObject { id: resizing; property bool active: false }
    readonly property int layer: controller ? controller.layer : DesktopPlayerPageController.Opening
    readonly property bool small: width < 360

    Item {
        id: body
        anchors.fill: parent
        // The window's own keys, whichever of its items has the focus.
        Shortcut { sequence: "P"; onActivated: if (mini.controller) mini.controller.toggleMiniPlayer() }
        Shortcut { sequence: "Esc"; onActivated: if (mini.controller) mini.controller.leave() }
        Shortcut { sequences: ["Space", "K"]; onActivated: if (mini.controller) mini.controller.togglePlay() }
        // Moving in a live stream's window, as on the full screen.
        Shortcut { sequences: ["Left", "J"]; onActivated: if (mini.controller) mini.controller.skip(-10) }
        Shortcut { sequences: ["Right", "L"]; onActivated: if (mini.controller) mini.controller.skip(10) }
        Shortcut { sequence: "End"; onActivated: if (mini.controller) mini.controller.goLive() }

        Item {
            id: videoLayer
            anchors.fill: parent
            clip: true
            readonly property VideoPlayer player: mini.controller ? mini.controller.player : null
            readonly property real sourceW: player ? player.videoWidth : 0
            readonly property real sourceH: player ? player.videoHeight : 0
            readonly property bool showing: player !== null && sourceW > 0 && sourceH > 0
            readonly property real scale: showing ? Math.min(width / sourceW, height / sourceH) : 1
            MpvVideoItem {
                objectName: "miniVideoItem"
                player: videoLayer.player
                visible: videoLayer.player !== null
                width: videoLayer.showing ? Math.round(videoLayer.sourceW * videoLayer.scale) : videoLayer.width
                height: videoLayer.showing ? Math.round(videoLayer.sourceH * videoLayer.scale) : videoLayer.height
                anchors.centerIn: parent
            }
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            onPressed: mini.startSystemMove()
            onDoubleClicked: if (mini.controller) mini.controller.toggleMiniPlayer()
        }

        // Over the picture, as on the full screen: a spinner or the retry counter with the hand-over
        // notice under it, or the error card.
        Column {
            objectName: "miniStatus"
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 8
            visible: mini.controller !== null && mini.layer !== DesktopPlayerPageController.Failed
            Spinner {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: mini.layer === DesktopPlayerPageController.Opening
            }
            BoundLoader {
                fills: false
                anchors.horizontalCenter: parent.horizontalCenter
                active: mini.layer === DesktopPlayerPageController.Retrying
                visible: active
                sourceComponent: PlayerRetryingPanel {
                    controller: mini.controller
                    compact: true
                }
            }
            PlayerNoticeBanner {
                anchors.horizontalCenter: parent.horizontalCenter
                notice: mini.controller ? mini.controller.notice : ""
                compact: true
                maxWidth: parent.width
            }
        }
        BoundLoader {
            fills: false
            anchors.centerIn: parent
            active: mini.controller !== null && mini.layer === DesktopPlayerPageController.Failed
            sourceComponent: PlayerErrorCard {
                controller: mini.controller
                compact: true
                width: Math.min(360, mini.width - 16)
                showsHint: mini.height >= 230
            }
        }

        // The controls while the pointer is over the window (the error card has its own).
        Item {
            anchors.fill: parent
            opacity: mini.layer !== DesktopPlayerPageController.Failed && (pointer.containsMouse || back.hovered || close.hovered || play.hovered) ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: AppTheme.hoverMs } }
            Rectangle { anchors.fill: parent; color: AppTheme.scrim }
            IconButton {
                id: back
                objectName: "miniExpandButton"
                x: mini.small ? 8 : 14
                y: x
                diameter: mini.small ? 34 : 44
                glyphSize: mini.small ? 20 : 26
                glyph: "open_in_full"
                text: "Back to the full player"
                onClicked: if (mini.controller) mini.controller.toggleMiniPlayer()
            }
            IconButton {
                id: close
                objectName: "miniCloseButton"
                anchors.right: parent.right
                anchors.rightMargin: back.x
                y: back.x
                diameter: back.diameter
                glyphSize: back.glyphSize
                glyph: "close"
                text: "Close"
                onClicked: if (mini.controller) mini.controller.leave()
            }
            IconButton {
                id: play
                objectName: "miniPlayButton"
                visible: mini.layer === DesktopPlayerPageController.Controls
                anchors.centerIn: parent
                diameter: 52
                glyphSize: 30
                glyph: videoLayer.player && videoLayer.player.playing ? "pause" : "play_arrow"
                text: videoLayer.player && videoLayer.player.playing ? "Pause" : "Play"
                onClicked: if (mini.controller) mini.controller.togglePlay()
            }
        }

        // Behind the live edge: how far, over the picture's corner; a click goes back to live.
        Rectangle {
            objectName: "miniBehindLive"
            visible: mini.controller !== null && mini.layer === DesktopPlayerPageController.Controls && mini.controller.canRewind
                && !mini.controller.atLiveEdge
            x: 10
            y: parent.height - height - 10
            width: behindText.implicitWidth + 20
            height: 26
            radius: 13
            color: AppTheme.veilMedium
            Text {
                id: behindText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: mini.controller ? mini.controller.liveBadge : ""
                color: AppTheme.text
                font.bold: true
                font.pixelSize: AppTheme.fontSmall
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                Accessible.role: Accessible.Button
                Accessible.name: "Back to live"
                onClicked: if (mini.controller) mini.controller.goLive()
            }
        }

        // The resize grip: the top-left corner, as the window sits in the bottom-right one.
        MouseArea {
            objectName: "miniResizeGrip"
            width: 12
            height: 12
            cursorShape: Qt.SizeFDiagCursor
            onPressed: { resizing.active = true; mini.startSystemResize(Qt.TopEdge | Qt.LeftEdge) }
            onReleased: resizing.active = false
        }
    }
}
