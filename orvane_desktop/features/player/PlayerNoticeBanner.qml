pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The hand-over to the next server ("Server 2 is not answering — trying Server 3"), on a pill with
// a swap glyph; shown while there is such a notice. At most `maxWidth` wide: one line cut with an
// ellipsis in the full screen, up to two lines in the mini-player.
Rectangle {
    id: banner
    objectName: "failoverNotice"
    required property string notice
    property bool compact: false
    property real maxWidth: 600
    readonly property real padding: compact ? 10 : 18
    visible: notice !== ""
    width: Math.min(glyph.implicitWidth + row.spacing + label.implicitWidth + 2 * padding, maxWidth)
    height: compact ? Math.max(30, label.height + 12) : 44
    radius: compact ? 10 : 22
    color: AppTheme.overlayPanel
    border.color: AppTheme.warning
    border.width: 1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: notice
    Row {
        id: row
        anchors.centerIn: parent
        spacing: banner.compact ? 6 : 10
        Text {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "swap_horiz"
            font.family: AppTheme.iconFontFamily
            font.pixelSize: banner.compact ? 16 : 20
            color: AppTheme.warning
        }
        Text {
            id: label
            objectName: "failoverNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: banner.width - 2 * banner.padding - glyph.implicitWidth - row.spacing
            textFormat: Text.PlainText
            text: banner.notice
            color: AppTheme.text
            font.pixelSize: banner.compact ? 12 : 14
            wrapMode: banner.compact ? Text.Wrap : Text.NoWrap
            maximumLineCount: banner.compact ? 2 : 1
            elide: Text.ElideRight
        }
    }
}
