import QtQuick
import Orvane

// The controls over the playing picture: back and title at the top; play/pause, 10-second skips,
// LIVE, fit and fullscreen at the bottom, with the progress bar in the on-demand layout. It hides
// itself during playback and comes back on pointer movement; a click on the picture toggles it.
Item {
    id: overlay
    objectName: "playerControls"
    required property DesktopPlayerPageController controller

    PlayerControls {
        id: state
        player: overlay.controller.player
        live: overlay.controller.live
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
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#B3000000" }
                GradientStop { position: 0.22; color: "#00000000" }
                GradientStop { position: 0.72; color: "#00000000" }
                GradientStop { position: 1.0; color: "#CC000000" }
            }
        }

        Row {
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 14
            PlayerBackPill { id: back; onClicked: overlay.controller.leave() }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: back.verticalCenter
                width: parent.width - back.width - 14
                text: overlay.controller.title
                color: "white"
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
                    PlayerRoundButton {
                        objectName: "replayButton"
                        visible: !state.liveLayout
                        icon: "replay_10"
                        onClicked: { overlay.controller.skip(-10); state.restartHideTimer() }
                    }
                    PlayerRoundButton {
                        objectName: "playPauseButton"
                        primary: true
                        icon: state.playing ? "pause" : "play_arrow"
                        onClicked: { overlay.controller.togglePlay(); state.restartHideTimer() }
                    }
                    PlayerRoundButton {
                        objectName: "forwardButton"
                        visible: !state.liveLayout
                        icon: "forward_10"
                        onClicked: { overlay.controller.skip(10); state.restartHideTimer() }
                    }
                    PlayerRoundButton {
                        objectName: "muteButton"
                        icon: overlay.controller.muted || overlay.controller.volume === 0 ? "volume_off"
                            : overlay.controller.volume < 50 ? "volume_down" : "volume_up"
                        onClicked: { overlay.controller.toggleMute(); state.restartHideTimer() }
                    }
                    Item {
                        objectName: "volumeSlider"
                        width: 96
                        height: 44
                        readonly property real level: overlay.controller.muted ? 0 : overlay.controller.volume / 100
                        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 4; radius: 2; color: "#40FFFFFF" }
                        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width * parent.level; height: 4; radius: 2; color: "white" }
                        Rectangle {
                            x: parent.width * parent.level - width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12; height: 12; radius: 6; color: "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            preventStealing: true
                            function setAt(x) {
                                overlay.controller.setVolume(Math.round(Math.max(0, Math.min(1, x / width)) * 100))
                                state.restartHideTimer()
                            }
                            onPressed: (mouse) => setAt(mouse.x)
                            onPositionChanged: (mouse) => { if (pressed) setAt(mouse.x) }
                        }
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Row {
                        objectName: "liveBadge"
                        visible: state.liveLayout
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle { width: 8; height: 8; radius: 4; color: AppTheme.live; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: "LIVE"; color: "white"; font.bold: true; font.pixelSize: 13; font.letterSpacing: 1 }
                    }
                    PlayerPillButton {
                        objectName: "fitButton"
                        icon: overlay.controller.fills ? "fit_screen" : "aspect_ratio"
                        label: overlay.controller.fills ? "Fill" : "Fit"
                        onClicked: { overlay.controller.toggleFit(); state.restartHideTimer() }
                    }
                    PlayerRoundButton {
                        objectName: "fullscreenButton"
                        icon: overlay.controller.fullscreen ? "fullscreen_exit" : "fullscreen"
                        onClicked: { overlay.controller.toggleFullscreen(); state.restartHideTimer() }
                    }
                }
            }

            PlayerProgressBar {
                objectName: "progressBar"
                visible: !state.liveLayout
                width: parent.width
                player: overlay.controller.player
            }
        }
    }
}
