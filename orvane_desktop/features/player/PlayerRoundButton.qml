import QtQuick
import Orvane

// A round control button (larger when primary) that tints on hover.
Rectangle {
    id: button
    property string icon
    property bool primary: false
    signal clicked()
    width: primary ? 56 : 44
    height: width
    radius: width / 2
    color: mouse.containsMouse ? "#40FFFFFF" : (primary ? "#26FFFFFF" : "transparent")
    Behavior on color { ColorAnimation { duration: 150 } }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.icon
        font.family: AppTheme.iconFontFamily
        font.pixelSize: button.primary ? 34 : 26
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
