pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A button that is only text, as a link inside a sentence: `lead` in the quiet colour, then `text` in
// the accent colour.
ButtonBase {
    id: control
    property string lead
    property real fontSize: 14
    property bool bold: false
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    ringRadius: AppTheme.radiusSmall
    Accessible.name: lead + text
    contentItem: Row {
        Text { textFormat: Text.PlainText; text: control.lead; color: AppTheme.secondaryText; font.pixelSize: control.fontSize }
        Text { textFormat: Text.PlainText; text: control.text; color: AppTheme.accent; font.pixelSize: control.fontSize; font.bold: control.bold }
    }
}
