import QtQuick
import Orvane

// A round icon control of the YouTube screen, in the accent colour while hovered; the primary form
// (play/pause) is larger.
Rectangle {
    id: button
    property string icon
    property bool primary: false
    signal clicked()
    width: primary ? 60 : 46
    height: width
    radius: width / 2
    color: mouse.containsMouse ? AppTheme.accent : (primary ? "#33FFFFFF" : "#1AFFFFFF")
    Behavior on color { ColorAnimation { duration: 150 } }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.icon
        font.family: AppTheme.iconFontFamily
        font.pixelSize: button.primary ? 36 : 26
        color: "white"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
