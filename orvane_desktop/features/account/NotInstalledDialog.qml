pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The chosen player is not on this machine: "Cancel", and a download button when the player has a
// download page (true: open it).
QuestionDialog {
    id: dialog
    objectName: "notInstalledDialog"
    property string label
    property string downloadUrl
    dismissResult: false
    card.width: 440
    titleGlyph: "warning_amber"
    title: label + " မတွေ့ပါ"
    text: label + " ကို ဒီစက်မှာ install မလုပ်ရသေးပါ။\nDownload လုပ်ပြီး install လုပ်ပါ၊ ထို့နောက် ထပ်ရွေးချယ်ပါ။"
    textLineHeight: 1.3
    titleItem.objectName: "notInstalledTitle"
    textItem.objectName: "notInstalledText"

    PillButton { objectName: "notInstalledCancel"; text: "Cancel"; outlined: true; onClicked: dialog.finished(false) }
    PillButton {
        objectName: "notInstalledDownload"
        visible: dialog.downloadUrl !== ""
        glyph: "download"
        text: "ဒေါင်းရန်"
        onClicked: dialog.finished(true)
    }
}
