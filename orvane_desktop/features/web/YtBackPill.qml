import QtQuick
import Orvane

// "Back" with a back arrow, in the accent colour while hovered.
Rectangle {
    id: pill
    signal clicked()
    width: row.implicitWidth + 26
    height: 36
    radius: 18
    color: mouse.containsMouse ? AppTheme.accent : "#26FFFFFF"
    Behavior on color { ColorAnimation { duration: 150 } }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text { textFormat: Text.PlainText; text: "arrow_back"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: "Back"; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
