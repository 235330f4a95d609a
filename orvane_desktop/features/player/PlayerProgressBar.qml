import QtQuick
import Orvane

// Position, buffered end and total, with the times at both ends; dragging or clicking seeks.
Item {
    id: bar
    property alias player: progress.player
    height: 28

    PlayerProgress { id: progress }

    Text {
        id: elapsed
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: progress.positionText
        color: "white"
        font.pixelSize: 12
    }
    Text {
        id: total
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: progress.durationText
        color: "white"
        font.pixelSize: 12
    }
    Item {
        id: track
        anchors.left: elapsed.right
        anchors.right: total.left
        anchors.margins: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 20
        readonly property real fraction: progress.duration > 0 ? Math.min(1, progress.position / progress.duration) : 0
        readonly property real bufferedFraction: progress.duration > 0 ? Math.min(1, progress.buffered / progress.duration) : 0
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 4; radius: 2; color: "#40FFFFFF" }
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width * track.bufferedFraction; height: 4; radius: 2; color: "#70FFFFFF" }
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width * track.fraction; height: 4; radius: 2; color: AppTheme.accent }
        Rectangle {
            x: parent.width * track.fraction - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12; radius: 6
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            preventStealing: true
            function seekAt(x) { progress.seekTo(Math.max(0, Math.min(1, x / width)) * progress.duration) }
            onPressed: (mouse) => seekAt(mouse.x)
            onPositionChanged: (mouse) => { if (pressed) seekAt(mouse.x) }
        }
    }
}
