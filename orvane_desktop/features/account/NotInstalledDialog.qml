import QtQuick
import Orvane

// The chosen player is not on this machine: "Cancel", and a download button when the player has a
// download page (true: open it).
Item {
    id: dialog
    objectName: "notInstalledDialog"
    signal finished(var result)
    property string label
    property string downloadUrl
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.finished(false) }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 440
        height: column.implicitHeight + 48
        radius: 18
        color: AppTheme.surface
        border.color: "#22FFFFFF"
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14
            Row {
                spacing: 8
                Text { textFormat: Text.PlainText; text: "warning_amber"; font.family: AppTheme.iconFontFamily; font.pixelSize: 24; color: "#FFA000"; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; objectName: "notInstalledTitle"; text: dialog.label + " မတွေ့ပါ"; color: "white"; font.pixelSize: 18; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "notInstalledText"
                width: parent.width
                text: dialog.label + " ကို ဒီစက်မှာ install မလုပ်ရသေးပါ။\nDownload လုပ်ပြီး install လုပ်ပါ၊ ထို့နောက် ထပ်ရွေးချယ်ပါ။"
                color: AppTheme.secondaryText
                font.pixelSize: 14
                wrapMode: Text.Wrap
                lineHeight: 1.3
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                PlayerPillButton { objectName: "notInstalledCancel"; label: "Cancel"; outlined: true; onClicked: dialog.finished(false) }
                PlayerPillButton {
                    objectName: "notInstalledDownload"
                    visible: dialog.downloadUrl !== ""
                    icon: "download"
                    label: "ဒေါင်းရန်"
                    onClicked: dialog.finished(true)
                }
            }
        }
    }
}
