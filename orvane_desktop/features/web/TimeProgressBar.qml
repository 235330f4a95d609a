import QtQuick
import Orvane

// A progress bar with the time on both sides; a click or a drag picks a position (milliseconds).
Item {
    id: bar
    property real progress: 0
    property real total: 1
    signal seekRequested(real position)
    height: 28

    function timeText(ms) {
        const s = Math.max(0, Math.floor(ms / 1000))
        const h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60), sec = s % 60
        const pad = (n) => (n < 10 ? "0" : "") + n
        return h > 0 ? h + ":" + pad(m) + ":" + pad(sec) : pad(m) + ":" + pad(sec)
    }

    Text {
        id: elapsed
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: bar.timeText(bar.progress)
        color: "white"
        font.pixelSize: 12
    }
    Text {
        id: totalText
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: bar.timeText(bar.total)
        color: "white"
        font.pixelSize: 12
    }
    Item {
        id: track
        anchors.left: elapsed.right
        anchors.right: totalText.left
        anchors.margins: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 20
        readonly property real fraction: bar.total > 0 ? Math.min(1, bar.progress / bar.total) : 0
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 4; radius: 2; color: "#40FFFFFF" }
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
            cursorShape: Qt.PointingHandCursor
            function seekAt(x) { bar.seekRequested(Math.max(0, Math.min(1, x / width)) * bar.total) }
            onPressed: (mouse) => seekAt(mouse.x)
            onPositionChanged: (mouse) => { if (pressed) seekAt(mouse.x) }
        }
    }
}
