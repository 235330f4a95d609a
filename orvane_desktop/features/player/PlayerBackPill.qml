import QtQuick
import Orvane

// "Back": a rounded pill with a back arrow.
Rectangle {
    id: pill
    objectName: "backPill"
    signal clicked()
    width: row.implicitWidth + 26
    height: 36
    radius: 18
    color: mouse.containsMouse ? "#40FFFFFF" : "#26FFFFFF"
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
