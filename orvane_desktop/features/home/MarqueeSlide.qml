pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The configuration's notice, scrolling sideways without end in a thin strip: 50 per second, 300 of
// blank space before the text repeats, starting 20 in, speeding up over 500 ms and slowing down over
// 300 ms each round, then resting 1 s. The edges fade only while it moves. Takes no space when the
// notice is blank; clicks do nothing.
Rectangle {
    id: strip
    objectName: "marquee"
    // The notice's content (the home screen trims it).
    property string text
    readonly property real velocity: 50
    readonly property real blankSpace: 300
    readonly property real startPadding: 20
    readonly property int accelerationMs: 500
    readonly property int decelerationMs: 300
    readonly property int pauseMs: 1000
    // The smallest move the text makes on screen (pixels).
    readonly property int step: GraphicsInfo.api === GraphicsInfo.Software ? 2 : 1

    visible: text !== ""
    height: visible ? 30 : 0
    color: AppTheme.veilFaint
    clip: true

    // How far the text has moved in the current round.
    property real offset: 0
    property bool moving: false
    readonly property real roundLength: label.implicitWidth + blankSpace
    // Distances covered while speeding up and slowing down (mean speed half the full speed).
    readonly property real accelerationLength: velocity * accelerationMs / 2000
    readonly property real decelerationLength: velocity * decelerationMs / 2000

    Item {
        id: track
        anchors.fill: parent
        Row {
            objectName: "marqueeRow"
            // Whole pixels, so the text is drawn crisp and the window is redrawn only when the text
            // has moved (the animation ticks faster than 50 pixels a second). Drawing in software,
            // every redraw costs the CPU: the text moves two pixels at a time, 25 times a second at
            // full speed, which reads the same as a ticker.
            x: strip.startPadding - Math.round(strip.offset / strip.step) * strip.step
            anchors.verticalCenter: parent.verticalCenter
            spacing: strip.blankSpace
            // Enough copies to fill the strip while one scrolls out.
            Repeater {
                model: Math.max(2, Math.ceil(strip.width / Math.max(1, strip.roundLength)) + 1)
                delegate: Text {
                    textFormat: Text.PlainText
                    objectName: "marqueeText"
                    text: strip.text
                    color: AppTheme.secondaryText
                    font.pixelSize: AppTheme.fontSmall
                    font.weight: Font.Normal
                }
            }
        }
        Text { textFormat: Text.PlainText; id: label; visible: false; text: strip.text; font.pixelSize: AppTheme.fontSmall }
    }
    // The edges fade while the text moves: the strip's own colour (as it shows over the page's
    // background) laid over the text, full at the edge and gone 4 % in on the left, 10 % on the right.
    // The same look as fading the text itself, without drawing the strip into a layer every frame.
    readonly property color edgeColor: Qt.tint(AppTheme.background, strip.color)
    readonly property color edgeClear: Qt.rgba(edgeColor.r, edgeColor.g, edgeColor.b, 0)
    Rectangle {
        objectName: "marqueeFadeLeft"
        visible: strip.moving
        width: Math.ceil(strip.width * 0.04)
        height: strip.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: strip.edgeColor }
            GradientStop { position: 1; color: strip.edgeClear }
        }
    }
    Rectangle {
        objectName: "marqueeFadeRight"
        visible: strip.moving
        x: Math.floor(strip.width * 0.9)
        width: strip.width - x
        height: strip.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: strip.edgeClear }
            GradientStop { position: 1; color: strip.edgeColor }
        }
    }

    SequentialAnimation {
        running: strip.visible && strip.roundLength > strip.blankSpace
        loops: Animation.Infinite
        PropertyAction { target: strip; property: "offset"; value: 0 }
        PropertyAction { target: strip; property: "moving"; value: true }
        NumberAnimation {
            target: strip; property: "offset"
            to: strip.accelerationLength
            duration: strip.accelerationMs
            easing.type: Easing.InQuad
        }
        NumberAnimation {
            target: strip; property: "offset"
            to: strip.roundLength - strip.decelerationLength
            duration: Math.max(0, (strip.roundLength - strip.accelerationLength - strip.decelerationLength) / strip.velocity * 1000)
        }
        NumberAnimation {
            target: strip; property: "offset"
            to: strip.roundLength
            duration: strip.decelerationMs
            easing.type: Easing.OutQuad
        }
        PropertyAction { target: strip; property: "moving"; value: false }
        PropertyAction { target: strip; property: "offset"; value: 0 }
        PauseAnimation { duration: strip.pauseMs }
    }
}
