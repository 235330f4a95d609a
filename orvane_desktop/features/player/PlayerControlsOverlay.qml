pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The controls over the playing picture: back and title at the top; play/pause, 10-second skips,
// LIVE (or how far behind it, with "Back to live"), fit and fullscreen at the bottom, with the
// progress bar in the on-demand layout and a thin bar over a live stream's rewind window. It hides
// itself during playback and comes back on pointer movement; a click on the picture toggles it.
Item {
    id: overlay
    objectName: "playerControls"
    required property DesktopPlayerPageController controller
    // A menu of the bar has closed: the screen takes the player's keys back.
    signal menuClosed()

    PlayerProgress {
        id: progress
        player: overlay.controller.player
    }

    PlayerControls {
        id: state
        player: overlay.controller.player
        live: overlay.controller.live
    }

    Connections {
        target: overlay.controller
        function onControlsWanted() { state.reveal() }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: state.shown ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: state.onHover()
        onClicked: state.onAreaTap()
    }

    Spinner {
        anchors.centerIn: parent
        visible: state.buffering
    }

    Item {
        id: chrome
        anchors.fill: parent
        opacity: state.shown ? 1 : 0
        enabled: state.shown
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: AppTheme.fadeMs } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppTheme.scrimStrong }
                GradientStop { position: 0.22; color: "transparent" }
                GradientStop { position: 0.72; color: "transparent" }
                GradientStop { position: 1.0; color: AppTheme.scrimHeavy }
            }
        }

        Row {
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 14
            BackPill { id: back; onClicked: overlay.controller.leave() }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: back.verticalCenter
                width: parent.width - back.width - 14
                text: overlay.controller.title
                color: AppTheme.text
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            spacing: 10

            Item {
                width: parent.width
                height: 56
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 14
                    IconButton {
                        objectName: "replayButton"
                        visible: !state.liveLayout
                        glyph: "replay_10"
                        text: "Back 10 seconds"
                        onClicked: { overlay.controller.skip(-10); state.restartHideTimer() }
                    }
                    IconButton {
                        objectName: "playPauseButton"
                        diameter: 56
                        glyphSize: 34
                        fill: AppTheme.veilMedium
                        glyph: state.playing ? "pause" : "play_arrow"
                        text: state.playing ? "Pause" : "Play"
                        onClicked: { overlay.controller.togglePlay(); state.restartHideTimer() }
                    }
                    IconButton {
                        objectName: "forwardButton"
                        visible: !state.liveLayout
                        glyph: "forward_10"
                        text: "Forward 10 seconds"
                        onClicked: { overlay.controller.skip(10); state.restartHideTimer() }
                    }
                    IconButton {
                        objectName: "muteButton"
                        glyph: overlay.controller.muted || overlay.controller.volume === 0 ? "volume_off"
                            : overlay.controller.volume < 50 ? "volume_down" : "volume_up"
                        text: overlay.controller.muted ? "Unmute" : "Mute"
                        onClicked: { overlay.controller.toggleMute(); state.restartHideTimer() }
                    }
                    TrackSlider {
                        objectName: "volumeSlider"
                        width: 96
                        height: 44
                        from: 0
                        to: 100
                        stepSize: 5
                        value: overlay.controller.muted ? 0 : overlay.controller.volume
                        fillColor: AppTheme.text
                        Accessible.name: "Volume"
                        onMoved: { overlay.controller.setVolume(Math.round(value)); state.restartHideTimer() }
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    PillButton {
                        objectName: "backToLiveButton"
                        visible: state.liveLayout && overlay.controller.canRewind && !overlay.controller.atLiveEdge
                        glyph: "skip_next"
                        text: "Back to live"
                        onClicked: { overlay.controller.goLive(); state.restartHideTimer() }
                    }
                    // "LIVE" at the edge; behind it, how far ("−1:05"), the dot greyed.
                    Row {
                        objectName: "liveBadge"
                        visible: state.liveLayout
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: overlay.controller.atLiveEdge ? "Live" : "Behind live " + overlay.controller.liveBadge
                        Rectangle {
                            width: 8; height: 8; radius: 4
                            color: overlay.controller.atLiveEdge ? AppTheme.live : AppTheme.secondaryText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "liveBadgeText"
                            textFormat: Text.PlainText
                            text: overlay.controller.liveBadge
                            color: AppTheme.text
                            font.bold: true
                            font.pixelSize: AppTheme.fontLabel
                            font.letterSpacing: overlay.controller.atLiveEdge ? 1 : 0
                        }
                    }
                    PillButton {
                        id: qualityButton
                        objectName: "qualityButton"
                        visible: overlay.controller.showsQuality
                        glyph: "high_quality"
                        text: overlay.controller.qualityLabel
                        Accessible.name: "Quality: " + overlay.controller.qualityLabel
                        onClicked: { qualityMenu.open(); state.restartHideTimer() }
                        MenuPanel {
                            id: qualityMenu
                            objectName: "qualityMenu"
                            contentName: "qualityMenuContent"
                            width: 220
                            y: -height - 8 // above the bar
                            // The player's keys work again once the menu has gone, whichever way it
                            // went (Esc, a choice, a click elsewhere).
                            onClosed: overlay.menuClosed()
                            // The controls stay up while the menu is open.
                            Timer { interval: 1000; repeat: true; running: qualityMenu.opened; onTriggered: state.restartHideTimer() }
                            Text { textFormat: Text.PlainText; padding: 8; text: "Quality"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall; font.bold: true }
                            Repeater {
                                model: QualityOptionList { rows: overlay.controller.qualityOptions }
                                delegate: MenuRow {
                                    id: option
                                    required property int index
                                    required property int entryId
                                    required property string label
                                    required property bool inUse
                                    objectName: "qualityOption" + index
                                    glyph: inUse ? "check" : ""
                                    text: label
                                    onClicked: { qualityMenu.close(); overlay.controller.chooseQuality(option.entryId) }
                                }
                            }
                        }
                    }
                    PillButton {
                        objectName: "fitButton"
                        glyph: overlay.controller.fills ? "fit_screen" : "aspect_ratio"
                        text: overlay.controller.fills ? "Fill" : "Fit"
                        onClicked: { overlay.controller.toggleFit(); state.restartHideTimer() }
                    }
                    IconButton {
                        objectName: "streamInfoButton"
                        glyph: "info"
                        text: overlay.controller.showsInfo ? "Hide stream information (I)" : "Stream information (I)"
                        onClicked: { overlay.controller.toggleInfo(); state.restartHideTimer() }
                    }
                    IconButton {
                        objectName: "miniPlayerButton"
                        visible: overlay.controller.canMiniPlayer
                        glyph: "picture_in_picture_alt"
                        text: "Mini player (P)"
                        onClicked: overlay.controller.toggleMiniPlayer()
                    }
                    IconButton {
                        objectName: "fullscreenButton"
                        glyph: overlay.controller.fullscreen ? "fullscreen_exit" : "fullscreen"
                        text: overlay.controller.fullscreen ? "Exit fullscreen" : "Fullscreen"
                        onClicked: { overlay.controller.toggleFullscreen(); state.restartHideTimer() }
                    }
                }
            }

            // A live stream's rewind window, its oldest moment at the left and the live edge at the
            // right; a press or a drag moves the picture inside it.
            TrackSlider {
                id: liveBar
                objectName: "liveSeekBar"
                visible: state.liveLayout && overlay.controller.canRewind
                width: parent.width
                height: 12
                from: 0
                to: Math.max(1, overlay.controller.rewindSpan)
                fillColor: overlay.controller.atLiveEdge ? AppTheme.live : AppTheme.accent
                stepSize: 10000
                // One seek where the press or the drag ends, not one for every step of a drag; the
                // handle follows the pointer meanwhile, the picture's place otherwise.
                live: false
                Binding on value {
                    when: !liveBar.pressed
                    value: overlay.controller.atLiveEdge ? liveBar.to : overlay.controller.rewindOffset
                }
                onPressedChanged: {
                    if (!pressed) {
                        overlay.controller.seekInWindow(from + position * (to - from))
                        state.restartHideTimer()
                    }
                }
                Accessible.name: "Rewind"
            }

            SeekBar {
                objectName: "progressBar"
                visible: !state.liveLayout
                width: parent.width
                // Times are 64-bit milliseconds (qint64), a type Qt 6.4's qmllint does not know.
                position: progress.position // qmllint disable type
                duration: progress.duration // qmllint disable type
                buffered: progress.buffered // qmllint disable type
                showsBuffered: true
                positionText: progress.positionText
                durationText: progress.durationText
                onSeekRequested: (position) => { progress.seekTo(position); state.restartHideTimer() }
            }
        }
    }
}
