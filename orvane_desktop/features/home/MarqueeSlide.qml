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

    readonly property real roundLength: label.implicitWidth + blankSpace
    // Distances covered while speeding up and slowing down (mean speed half the full speed).
    readonly property real accelerationLength: velocity * accelerationMs / 2000
    readonly property real decelerationLength: velocity * decelerationMs / 2000
    readonly property real cruiseMs: Math.max(0, (roundLength - accelerationLength - decelerationLength) / velocity * 1000)
    readonly property real moveMs: accelerationMs + cruiseMs + decelerationMs
    readonly property real roundMs: moveMs + pauseMs
    readonly property bool running: visible && roundLength > blankSpace

    // Time into the current round (ms), which the motion is read from.
    property real roundTime: 0
    // How far the text has moved `t` ms into a round: speeding up (quadratic), at full speed,
    // slowing down (quadratic), then at rest back at the start.
    function offsetAt(t) {
        if (t < accelerationMs) {
            const u = t / accelerationMs
            return accelerationLength * u * u
        }
        t -= accelerationMs
        if (t < cruiseMs)
            return accelerationLength + velocity * t / 1000
        t -= cruiseMs
        if (t < decelerationMs) {
            const u = 1 - t / decelerationMs
            return roundLength - decelerationLength * u * u
        }
        return 0
    }
    readonly property real offset: offsetAt(roundTime)
    readonly property bool moving: running && roundTime < moveMs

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
                    font.pixelSize: 12
                    font.weight: Font.Normal
                }
            }
        }
        Text { textFormat: Text.PlainText; id: label; visible: false; text: strip.text; font.pixelSize: 12 }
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

    // Drawing through OpenGL, the round's time follows every frame.
    NumberAnimation on roundTime {
        running: strip.running && strip.step === 1
        from: 0
        to: strip.roundMs
        duration: strip.roundMs
        loops: Animation.Infinite
    }
    // Drawing in software, every tick of a running animation (60 a second) wakes the app and every
    // move redraws: a 25 Hz timer moves the text instead, two pixels a tick at full speed.
    Timer {
        property double started: 0
        interval: 40
        repeat: true
        running: strip.running && strip.step > 1
        onRunningChanged: {
            started = Date.now()
            strip.roundTime = 0
        }
        onTriggered: strip.roundTime = (Date.now() - started) % strip.roundMs
    }
}
