import QtQuick
import Orvane

// A question with "Cancel" (false) and a red filled confirm button (true); a click outside or Esc is false.
DialogFrame {
    id: dialog
    objectName: "confirmDialog"
    property string title
    property string text
    property string confirmLabel: "OK"
    property string confirmIcon: ""
    dismissResult: false
    card.width: 420
    card.height: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 14
        Text { textFormat: Text.PlainText; objectName: "confirmTitle"; text: dialog.title; color: AppTheme.text; font.pixelSize: 18; font.bold: true }
        Text {
            textFormat: Text.PlainText
            objectName: "confirmText"
            width: parent.width
            text: dialog.text
            color: AppTheme.secondaryText
            font.pixelSize: 14
            wrapMode: Text.Wrap
            lineHeight: 1.25
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            PillButton {
                objectName: "confirmCancel"
                text: "Cancel"
                outlined: true
                onClicked: dialog.finished(false)
            }
            LabelButton {
                objectName: "confirmAccept"
                glyph: dialog.confirmIcon
                text: dialog.confirmLabel
                bold: true
                fill: AppTheme.error
                hoverFill: Qt.lighter(AppTheme.error, 1.12)
                onClicked: dialog.finished(true)
            }
        }
    }
}
