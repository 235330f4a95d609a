pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The service's notice: an optional picture, the title with a close cross, the text, and a close
// button beside an optional action button. The action closes the dialog with "action" (the caller
// then opens the address); everything else closes it with null. A click outside closes it too.
DialogFrame {
    id: dialog
    objectName: "appMessageDialog"
    property string title
    property string coverUrl
    property string content
    property string actionText
    property bool hasAction: false
    card.objectName: "appMessagePanel"
    card.width: Math.min(460, width - 48)
    card.height: column.implicitHeight + 24

    Column {
        id: column
        width: parent.width
        Item {
            objectName: "appMessageCover"
            visible: dialog.coverUrl !== ""
            width: parent.width
            height: visible ? width * 9 / 16 : 0
            // The picture takes the panel's rounded top corners, cut out of its own pixels (made at
            // twice the area's size); a failed one leaves the area empty.
            Image {
                anchors.fill: parent
                source: Pictures.roundedTop(dialog.coverUrl, Qt.size(width, height), dialog.card.radius)
                sourceSize.width: Math.ceil(width * 2)
                sourceSize.height: Math.ceil(height * 2)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
        }
        Item {
            objectName: "appMessageHeader"
            width: parent.width
            height: header.height + header.y
            Item {
                id: header
                x: 24
                y: dialog.coverUrl !== "" ? 16 : 24
                width: parent.width - 48
                height: Math.max(34, titleText.implicitHeight)
                Rectangle { id: bar; width: 4; height: 20; radius: 2; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: titleText
                    textFormat: Text.PlainText
                    objectName: "appMessageTitle"
                    anchors.left: bar.right
                    anchors.leftMargin: 10
                    anchors.right: closeButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.title
                    color: AppTheme.text
                    font.pixelSize: AppTheme.fontTitleSmall
                    font.weight: Font.Black
                    wrapMode: Text.Wrap
                }
                IconButton {
                    id: closeButton
                    objectName: "appMessageCross"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 34
                    glyph: "close"
                    glyphSize: 20
                    text: "Close"
                    fill: AppTheme.veilSubtle
                    hoverFill: AppTheme.outline
                    onClicked: dialog.finished(null)
                }
            }
        }
        Item {
            visible: dialog.content !== ""
            width: parent.width
            height: visible ? contentText.implicitHeight + 14 : 0
            Text {
                id: contentText
                textFormat: Text.PlainText
                objectName: "appMessageContent"
                x: 24
                y: 14
                width: parent.width - 48
                text: dialog.content
                color: AppTheme.secondaryText
                font.pixelSize: AppTheme.fontBody
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
        }
        Item {
            width: parent.width
            height: 44 + 22
            Row {
                x: 24
                y: 22
                width: parent.width - 48
                spacing: 12
                readonly property real buttonWidth: dialog.hasAction ? (width - spacing) / 2 : width
                LabelButton {
                    objectName: "appMessageClose"
                    width: parent.buttonWidth
                    implicitHeight: 44
                    radius: AppTheme.radiusBox
                    text: "ပိတ်မည်"
                    bold: true
                    fill: "transparent"
                    hoverFill: AppTheme.hairline
                    borderColor: AppTheme.veilStrong
                    onClicked: dialog.finished(null)
                }
                LabelButton {
                    objectName: "appMessageAction"
                    visible: dialog.hasAction
                    width: parent.buttonWidth
                    implicitHeight: 44
                    radius: AppTheme.radiusBox
                    sidePadding: 8
                    text: dialog.actionText
                    bold: true
                    hoverFill: Qt.lighter(AppTheme.accent, 1.1)
                    onClicked: dialog.finished("action")
                }
            }
        }
    }
}
