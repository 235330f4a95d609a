pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A question with "Cancel" (false) and a red filled confirm button (true); a click outside or Esc is false.
QuestionDialog {
    id: dialog
    objectName: "confirmDialog"
    property string confirmLabel: "OK"
    property string confirmIcon: ""
    dismissResult: false
    card.width: 420
    titleItem.objectName: "confirmTitle"
    textItem.objectName: "confirmText"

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
