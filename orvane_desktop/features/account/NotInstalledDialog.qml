import QtQuick
import Orvane

// The chosen player is not on this machine: "Cancel", and a download button when the player has a
// download page (true: open it).
DialogFrame {
    id: dialog
    objectName: "notInstalledDialog"
    property string label
    property string downloadUrl
    dismissResult: false
    card.width: 440
    card.height: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 14
        Row {
            spacing: 8
            Text { textFormat: Text.PlainText; text: "warning_amber"; font.family: AppTheme.iconFontFamily; font.pixelSize: 24; color: AppTheme.warning; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; objectName: "notInstalledTitle"; text: dialog.label + " မတွေ့ပါ"; color: AppTheme.text; font.pixelSize: 18; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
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
            PillButton { objectName: "notInstalledCancel"; text: "Cancel"; outlined: true; onClicked: dialog.finished(false) }
            PillButton {
                objectName: "notInstalledDownload"
                visible: dialog.downloadUrl !== ""
                glyph: "download"
                text: "ဒေါင်းရန်"
                onClicked: dialog.finished(true)
            }
        }
    }
}
