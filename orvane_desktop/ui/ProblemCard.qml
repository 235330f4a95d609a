pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A card over a screen that could not do its job: a red glyph, a title, an explanation, and the
// screen's ways on (its buttons, in a centred row).
Rectangle {
    id: card
    property string glyph
    property string title
    property string message
    property alias messageItem: messageText
    default property alias buttons: buttonRow.data
    height: column.implicitHeight + 56
    radius: AppTheme.radiusDialog
    color: AppTheme.surface
    border.color: AppTheme.outline
    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 56
        spacing: 14
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.glyph
            font.family: AppTheme.iconFontFamily
            font.pixelSize: AppTheme.fontDisplay
            color: AppTheme.error
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.title
            color: AppTheme.text
            font.pixelSize: AppTheme.fontTitleSmall
            font.bold: true
        }
        Text {
            id: messageText
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.message
            color: AppTheme.secondaryText
            font.pixelSize: AppTheme.fontLabel
        }
        Row {
            id: buttonRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
        }
    }
}
