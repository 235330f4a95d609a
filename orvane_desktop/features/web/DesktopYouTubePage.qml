pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The YouTube screen: the player letterboxed to 16:9 on black, covered by a spinner until it reports
// ready; then the screen's own overlay (back and title at the top; skips, play/pause, fullscreen and
// the progress bar at the bottom), which hides 4 seconds after activity while playing. No pointer
// event reaches YouTube.
FocusScope {
    id: screen
    objectName: "youtubePage"
    required property DesktopYouTubePageController controller
    required property Navigator navigator
    focus: true

    Component.onCompleted: {
        controller.start()
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
        Qt.callLater(() => { if (screen.visible) screen.forceActiveFocus() }) // qmllint disable
    }
    Component.onDestruction: controller.close()
    Keys.onPressed: (event) => {
        if (screen.controller.handleKey(event.key, event.isAutoRepeat))
            event.accepted = true
    }
    Connections {
        target: screen.controller
        function onLeaveRequested() { screen.navigator.pop() }
        function onFocusRequested() { screen.forceActiveFocus() }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.videoBackdrop
    }

    YoutubePlayerView {
        id: player
        objectName: "youtubePlayerView"
        readonly property bool wide: screen.width * 9 > screen.height * 16
        width: wide ? screen.height * 16 / 9 : screen.width
        height: width * 9 / 16
        anchors.centerIn: parent
        videoId: screen.controller.videoId
        webOrigin: screen.controller.webOrigin
    }
    Connections {
        target: player.state
        function onReady(duration, current) { screen.controller.onReady(duration, current) }
        function onPlay(duration, current) { screen.controller.onPlay(duration, current) }
        function onPause(duration, current) { screen.controller.onPause(duration, current) }
        function onFinish(duration, current) { screen.controller.onFinish(duration, current) }
        function onTimeUpdate(duration, current) { screen.controller.onTimeUpdate(duration, current) }
        function onWebViewReady(webController) { screen.controller.loadNocookiePlayer(webController, player.state.renewConsolePrefix()) }
        function onLoadStop(webController, address) { screen.controller.disableIframePointer() }
    }

    Rectangle {
        objectName: "youtubeCover"
        anchors.fill: parent
        color: AppTheme.videoBackdrop
        visible: !screen.controller.ready
        Spinner { anchors.centerIn: parent }
    }

    Rectangle {
        objectName: "seekIndicator"
        visible: screen.controller.seekVisible
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        width: seekRow.implicitWidth + 36
        height: 48
        radius: 24
        color: AppTheme.scrimStrong
        Row {
            id: seekRow
            anchors.centerIn: parent
            spacing: 8
            Text {
                textFormat: Text.PlainText
                objectName: "seekIcon"
                text: screen.controller.seekLabel.startsWith("+") ? "fast_forward" : "fast_rewind"
                font.family: AppTheme.iconFontFamily
                font.pixelSize: AppTheme.fontHeadlineLarge
                color: AppTheme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                objectName: "seekLabel"
                text: screen.controller.seekLabel
                color: AppTheme.text
                font.pixelSize: AppTheme.fontTitleSmall
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Item {
        id: overlay
        objectName: "youtubeOverlay"
        anchors.fill: parent
        visible: screen.controller.ready

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: screen.controller.controlsVisible ? Qt.ArrowCursor : Qt.BlankCursor
            onPressed: screen.forceActiveFocus()
            onClicked: screen.controller.onAreaTap()
            onEntered: screen.controller.onHover()
            onPositionChanged: screen.controller.onHover()
        }

        Item {
            id: bars
            anchors.fill: parent
            opacity: screen.controller.controlsVisible ? 1 : 0
            enabled: screen.controller.controlsVisible
            Behavior on opacity { NumberAnimation { duration: AppTheme.fadeMs } }

            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 110
                gradient: Gradient {
                    GradientStop { position: 0; color: AppTheme.scrimStrong }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 170
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: AppTheme.scrimHeavy }
                }
            }

            Row {
                objectName: "youtubeTopBar"
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 14
                BackPill {
                    id: back
                    objectName: "youtubeBack"
                    hoverFill: AppTheme.accent
                    onClicked: screen.controller.leave()
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width - back.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.controller.title
                    color: AppTheme.text
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Column {
                objectName: "youtubeBottomBar"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 18
                x: 24
                width: parent.width - 48
                spacing: 8
                Item {
                    width: parent.width
                    height: 60
                    Row {
                        anchors.centerIn: parent
                        spacing: 18
                        IconButton { objectName: "youtubeReplay10"; glyph: "replay_10"; text: "Back 10 seconds"; fill: AppTheme.veil; hoverFill: AppTheme.accent; diameter: 46; anchors.verticalCenter: parent.verticalCenter; onClicked: screen.controller.seek(-10) }
                        IconButton {
                            objectName: "youtubePlayPause"
                            diameter: 60
                            glyphSize: 36
                            fill: AppTheme.outlineStrong
                            hoverFill: AppTheme.accent
                            glyph: screen.controller.playing ? "pause" : "play_arrow"
                            text: screen.controller.playing ? "Pause" : "Play"
                            onClicked: screen.controller.togglePlayPause()
                        }
                        IconButton { objectName: "youtubeForward10"; glyph: "forward_10"; text: "Forward 10 seconds"; fill: AppTheme.veil; hoverFill: AppTheme.accent; diameter: 46; anchors.verticalCenter: parent.verticalCenter; onClicked: screen.controller.seek(10) }
                    }
                    IconButton {
                        objectName: "youtubeFullscreen"
                        diameter: 46
                        fill: AppTheme.veil
                        hoverFill: AppTheme.accent
                        text: screen.controller.fullscreen ? "Exit fullscreen" : "Fullscreen"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: screen.controller.fullscreen ? "fullscreen_exit" : "fullscreen"
                        onClicked: screen.controller.toggleFullscreen()
                    }
                }
                SeekBar {
                    objectName: "youtubeProgress"
                    width: parent.width
                    // Times are 64-bit milliseconds (qint64), a type Qt 6.4's qmllint does not know.
                    duration: screen.controller.seekSpan // qmllint disable type
                    position: screen.controller.position // qmllint disable type
                    positionText: screen.controller.positionText
                    durationText: screen.controller.durationText
                    onSeekRequested: (position) => screen.controller.seekToPosition(position)
                }
            }
        }
    }
}
