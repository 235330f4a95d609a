pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Watching needs premium: the service's contact links, one tile each; a tile closes the dialog with
// its trimmed address (the caller opens it), the cross closes it with null.
DialogFrame {
    id: dialog
    objectName: "premiumDialog"
    // [{ icon, label, url }] in the given order.
    property var contacts: []
    card.width: Math.min(460, width - 48)
    card.height: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 14
        Item {
            width: parent.width
            height: 44
            Rectangle {
                id: badge
                width: 44; height: 44; radius: 22
                color: AppTheme.warningVeil
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "workspace_premium"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontHeadline; color: AppTheme.warning }
            }
            Text {
                textFormat: Text.PlainText
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Premium လိုအပ်ပါသည်"
                color: AppTheme.text
                font.pixelSize: AppTheme.fontTitleSmall
                font.bold: true
            }
            IconButton {
                objectName: "premiumClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                diameter: 34
                glyph: "close"
                glyphSize: 20
                text: "Close"
                hoverFill: AppTheme.outline
                onClicked: dialog.finished(null)
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: "အကောင့်သက်တမ်း ကုန်နေပါသည်။ သက်တမ်းတိုးရန် အောက်ပါ နည်းလမ်းတစ်ခုဖြင့် ဆက်သွယ်ပါ။"
            color: AppTheme.secondaryText
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
            lineHeight: 1.3
        }
        Column {
            width: parent.width
            spacing: 10
            Repeater {
                model: ContactLinkList { rows: dialog.contacts }
                delegate: ChoiceTile {
                    id: contact
                    required property int index
                    required glyph
                    required property string label
                    required property string url
                    objectName: "contactTile" + index
                    width: parent.width
                    height: 48
                    glyphSize: 20
                    text: label
                    fontSize: 14
                    labelReserve: 90
                    trailingGlyph: "arrow_forward"
                    trailingSize: 18
                    restFill: AppTheme.veilSubtle
                    hoverFill: AppTheme.accentVeil
                    onClicked: dialog.finished(contact.url)
                }
            }
        }
    }
}
