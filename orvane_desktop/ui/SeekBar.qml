pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A seek track with the clock texts at both ends (made by the screen's controller); a press or a drag
// asks for a position, in the same unit as `position` and `duration`.
Item {
    id: bar
    property real position: 0
    property real duration: 1
    property real buffered: 0
    property bool showsBuffered: false
    property string positionText
    property string durationText
    property real stepSize: 10000
    signal seekRequested(real position)
    height: 28

    Text {
        id: elapsed
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: bar.positionText
        color: AppTheme.text
        font.pixelSize: AppTheme.fontSmall
    }
    Text {
        id: total
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: bar.durationText
        color: AppTheme.text
        font.pixelSize: AppTheme.fontSmall
    }
    TrackSlider {
        objectName: "seekSlider"
        anchors.left: elapsed.right
        anchors.right: total.left
        anchors.margins: 12
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: Math.max(1, bar.duration)
        value: Math.min(bar.position, to)
        buffered: bar.buffered
        showsBuffered: bar.showsBuffered
        stepSize: bar.stepSize
        Accessible.name: "Seek"
        onMoved: bar.seekRequested(value)
    }
}
