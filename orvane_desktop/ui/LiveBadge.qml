pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// "LIVE" in small bold red capitals after a red dot, on a faint red chip.
Rectangle {
    objectName: "liveBadge"
    width: row.implicitWidth + 12
    height: 20
    radius: AppTheme.radiusSmall
    color: AppTheme.errorVeil
    border.color: AppTheme.live
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle { width: 5; height: 5; radius: 2.5; color: AppTheme.live; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: "LIVE"; color: AppTheme.live; font.pixelSize: 10; font.bold: true; font.capitalization: Font.AllUppercase }
    }
}
