pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A dialog that asks one thing: an optional warning glyph and a title, the text, and the answers (the
// dialog's buttons) in a row at the right.
DialogFrame {
    id: dialog
    property string title
    property string text
    property string titleGlyph
    property alias titleItem: titleText
    property alias textItem: bodyText
    property real textLineHeight: 1.25
    default property alias answers: answerRow.data
    card.height: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 14
        Row {
            spacing: 8
            Text {
                textFormat: Text.PlainText
                visible: dialog.titleGlyph !== ""
                text: dialog.titleGlyph
                font.family: AppTheme.iconFontFamily
                font.pixelSize: AppTheme.fontHeadline
                color: AppTheme.warning
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: titleText
                textFormat: Text.PlainText
                text: dialog.title
                color: AppTheme.text
                font.pixelSize: AppTheme.fontTitleSmall
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            id: bodyText
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.text
            color: AppTheme.secondaryText
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
            lineHeight: dialog.textLineHeight
        }
        Row {
            id: answerRow
            anchors.right: parent.right
            spacing: 10
        }
    }
}
