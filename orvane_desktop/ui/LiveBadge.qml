import QtQuick
import Orvane

// "LIVE" in small bold red capitals after a red dot, on a faint red chip.
Rectangle {
    objectName: "liveBadge"
    width: row.implicitWidth + 12
    height: 20
    radius: 4
    color: "#1AFF4D43"
    border.color: "#FF4D43"
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle { width: 5; height: 5; radius: 2.5; color: "#FF4D43"; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: "LIVE"; color: "#FF4D43"; font.pixelSize: 10; font.bold: true; font.capitalization: Font.AllUppercase }
    }
}
