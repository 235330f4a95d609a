import QtQuick
import QtQuick.Controls
import Orvane

// A round control of the embed screen: a white icon on a translucent black circle, its label as tooltip.
Rectangle {
    id: button
    property string icon
    property string label
    signal clicked()
    width: 44
    height: 44
    radius: 22
    color: Qt.rgba(0, 0, 0, mouse.containsMouse ? 0.72 : 0.52)
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.icon
        font.family: AppTheme.iconFontFamily
        font.pixelSize: 26
        color: "white"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    ToolTip.visible: mouse.containsMouse
    ToolTip.delay: 500
    ToolTip.text: button.label
}
