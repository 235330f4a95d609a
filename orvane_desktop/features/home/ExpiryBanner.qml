pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The strip at the bottom of the home screen when the premium period ends within 7 days or has
// ended: a warning icon and the text scrolling right to left (45 px/s, 300 apart, 2 s pause after
// each pass, easing in over 600 ms and out over 400 ms, the edges faded while it moves). Red once
// expired, amber before. Without text it takes no space.
Rectangle {
    id: banner
    objectName: "expiryBanner"
    property string text
    property bool expired: false
    readonly property color tint: expired ? AppTheme.error : AppTheme.warning
    visible: text !== ""
    height: visible ? 30 : 0
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    Text {
        id: icon
        textFormat: Text.PlainText
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        text: "warning_amber"
        font.family: AppTheme.iconFontFamily
        font.pixelSize: AppTheme.fontSubtitle
        color: banner.tint
    }

    Item {
        id: lane
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        height: parent.height
        clip: true
        readonly property real gap: 300
        readonly property real travel: label.implicitWidth + gap
        property real offset: 0
        property bool moving: false

        Row {
            x: -lane.offset
            anchors.verticalCenter: parent.verticalCenter
            spacing: lane.gap
            Text { textFormat: Text.PlainText; id: label; objectName: "expiryBannerText"; text: banner.text; color: banner.tint; font.pixelSize: AppTheme.fontCaption }
            Text { textFormat: Text.PlainText; text: banner.text; color: banner.tint; font.pixelSize: AppTheme.fontCaption }
        }
        // The edges fade while the text moves.
        Rectangle {
            visible: lane.moving
            width: lane.width * 0.04
            height: lane.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: banner.color }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            visible: lane.moving
            anchors.right: parent.right
            width: lane.width * 0.14
            height: lane.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: banner.color }
            }
        }

        SequentialAnimation {
            running: banner.visible && lane.travel > 0
            loops: Animation.Infinite
            PropertyAction { target: lane; property: "offset"; value: 0 }
            PropertyAction { target: lane; property: "moving"; value: true }
            NumberAnimation {
                target: lane; property: "offset"
                from: 0; to: 600 * 45 / 2000
                duration: 600; easing.type: Easing.InQuad
            }
            NumberAnimation {
                target: lane; property: "offset"
                from: 600 * 45 / 2000; to: Math.max(600 * 45 / 2000, lane.travel - 400 * 45 / 2000)
                duration: Math.max(0, (lane.travel - 600 * 45 / 2000 - 400 * 45 / 2000) / 45 * 1000)
            }
            NumberAnimation {
                target: lane; property: "offset"
                to: lane.travel
                duration: 400; easing.type: Easing.OutQuad
            }
            PropertyAction { target: lane; property: "offset"; value: 0 }
            PropertyAction { target: lane; property: "moving"; value: false }
            PauseAnimation { duration: 2000 }
        }
    }
}
