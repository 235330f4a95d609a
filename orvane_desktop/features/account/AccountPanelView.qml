pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The settings view's account panel: on the left the profile card and the devices card (or the
// sign-in card for a guest), on the right, 360 wide, the player card and the match-scores card.
Item {
    id: panel
    objectName: "accountPanel"
    required property AccountPanelController controller
    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight)
    Component.onCompleted: controller.attach()
    Component.onDestruction: if (controller) controller.close()

    component Card: Rectangle {
        radius: AppTheme.radiusDialog
        color: AppTheme.surface
        border.color: AppTheme.hairline
        clip: true
    }
    component InfoTile: Rectangle {
        id: info
        property string icon
        property string caption
        property string value
        property color valueColor: AppTheme.text
        height: 62
        radius: AppTheme.radiusBox
        color: AppTheme.veilSubtle
        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Text { textFormat: Text.PlainText; text: info.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleLarge; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { textFormat: Text.PlainText; text: info.caption; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontCaption }
                Text { textFormat: Text.PlainText; objectName: "infoValue"; text: info.value; color: info.valueColor; font.pixelSize: AppTheme.fontBodyLarge; font.bold: true }
            }
        }
    }
    component MiniChip: Rectangle {
        id: chip
        property string text
        property color tint
        property string icon
        width: chipRow.implicitWidth + 16
        height: 24
        radius: AppTheme.radiusBox
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
        border.color: tint
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            Text { textFormat: Text.PlainText; text: chip.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontBody; color: chip.tint; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: chip.text; color: chip.tint; font.pixelSize: AppTheme.fontSmall; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Column {
        id: left
        width: panel.width - 360 - 14
        spacing: 14

        Card {
            objectName: "guestCard"
            visible: !panel.controller.signedIn
            width: parent.width
            height: guest.implicitHeight + 48
            Column {
                id: guest
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 12
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64; height: 64; radius: 32
                    color: AppTheme.veil
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "person"; font.family: AppTheme.iconFontFamily; font.pixelSize: 36; color: AppTheme.secondaryText }
                }
                Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Not signed in"; color: AppTheme.text; font.pixelSize: AppTheme.fontTitleSmall; font.bold: true }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Sign in to access premium streams\nand manage your account."
                    color: AppTheme.secondaryText
                    font.pixelSize: AppTheme.fontBody
                }
                LabelButton {
                    objectName: "guestSignIn"
                    width: parent.width
                    implicitHeight: 42
                    radius: AppTheme.radiusBox
                    gap: 8
                    glyph: "login"
                    glyphSize: 20
                    text: "Sign in"
                    fontSize: 15
                    bold: true
                    hoverFill: Qt.lighter(AppTheme.accent, 1.1)
                    onClicked: panel.controller.signIn()
                }
            }
        }

        Card {
            objectName: "profileCard"
            visible: panel.controller.signedIn
            width: parent.width
            height: profile.y + profile.implicitHeight + 24
            Rectangle {
                width: parent.width
                height: 72
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.accentVeilStrong }
                    GradientStop { position: 1; color: AppTheme.premiumGlow }
                }
                IconButton {
                    id: logoutButton
                    objectName: "logoutButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 36
                    radius: AppTheme.radiusControl
                    glyph: "logout"
                    glyphSize: 18
                    glyphColor: AppTheme.secondaryText
                    hoverGlyphColor: AppTheme.error
                    fill: AppTheme.hairline
                    hoverFill: AppTheme.errorVeilMedium
                    borderColor: AppTheme.outline
                    hoverBorderColor: AppTheme.error
                    text: "Logout"
                    showToolTip: true
                    onClicked: panel.controller.logout()
                }
            }
            Rectangle {
                x: 24
                y: 72 - 31
                width: 62; height: 62; radius: AppTheme.radiusCard
                color: AppTheme.accent
                border.color: AppTheme.surface
                border.width: 3
                Text { textFormat: Text.PlainText; objectName: "avatarInitial"; anchors.centerIn: parent; text: panel.controller.initial; color: AppTheme.text; font.pixelSize: AppTheme.fontHeadlineLarge; font.bold: true }
            }
            Column {
                id: profile
                x: 24
                y: 72 + 40
                width: parent.width - 48
                spacing: 10
                Text { textFormat: Text.PlainText; objectName: "profileName"; text: panel.controller.name; color: AppTheme.text; font.pixelSize: AppTheme.fontTitleLarge; font.bold: true }
                Row {
                    spacing: 8
                    MiniChip {
                        objectName: "premiumChip"
                        text: panel.controller.premium ? "Premium" : "Free"
                        tint: panel.controller.premium ? AppTheme.success : AppTheme.secondaryText
                        icon: "workspace_premium"
                    }
                    MiniChip { objectName: "bannedChip"; visible: panel.controller.banned; text: "Banned"; tint: AppTheme.live; icon: "block" }
                }
                Row {
                    width: parent.width
                    spacing: 10
                    InfoTile {
                        objectName: "remainingTile"
                        width: (parent.width - 10) / 2
                        icon: "timer"
                        caption: "Remaining"
                        value: panel.controller.remainingLabel
                        valueColor: panel.controller.remainingColor
                    }
                    InfoTile {
                        objectName: "devicesTile"
                        width: (parent.width - 10) / 2
                        icon: "devices"
                        caption: "Devices"
                        value: panel.controller.deviceTile
                        valueColor: panel.controller.deviceTileColor
                    }
                }
            }
        }

        Card {
            objectName: "devicesCard"
            visible: panel.controller.signedIn
            width: parent.width
            height: devicesColumn.implicitHeight + 40
            Column {
                id: devicesColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12
                Row {
                    spacing: 10
                    Text { textFormat: Text.PlainText; text: "devices"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleLarge; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        Text { textFormat: Text.PlainText; text: "Signed-in devices"; color: AppTheme.text; font.pixelSize: AppTheme.fontSubtitle; font.bold: true }
                        Text { textFormat: Text.PlainText; objectName: "devicesUsed"; text: panel.controller.devicesUsed; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    visible: panel.controller.deviceModel.count === 0
                    text: "No devices registered"
                    color: AppTheme.secondaryText
                    font.pixelSize: AppTheme.fontBody
                }
                Repeater {
                    model: panel.controller.deviceModel
                    delegate: Item {
                        id: row
                        required property int index
                        required property string deviceId
                        required property string name
                        required property string platformLine
                        required property string icon
                        required property bool isThis
                        required property bool removing
                        objectName: "deviceRow" + index
                        width: devicesColumn.width
                        height: 58
                        Rectangle { visible: row.index > 0; width: parent.width; height: 1; color: AppTheme.hairline }
                        Rectangle {
                            id: deviceIcon
                            anchors.verticalCenter: parent.verticalCenter
                            width: 38; height: 38; radius: AppTheme.radiusControl
                            color: row.isThis ? AppTheme.accentVeilMedium : AppTheme.hairline
                            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: row.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitle; color: row.isThis ? AppTheme.accent : AppTheme.secondaryText }
                        }
                        Column {
                            anchors.left: deviceIcon.right
                            anchors.leftMargin: 12
                            anchors.right: action.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Row {
                                spacing: 8
                                Text { textFormat: Text.PlainText; text: row.name; color: AppTheme.text; font.pixelSize: AppTheme.fontBody; font.bold: true; elide: Text.ElideRight }
                                Rectangle {
                                    visible: row.isThis
                                    width: thisLabel.implicitWidth + 14; height: 20; radius: 10
                                    color: AppTheme.accentVeilMedium
                                    Text { textFormat: Text.PlainText; id: thisLabel; anchors.centerIn: parent; text: "This device"; color: AppTheme.accent; font.pixelSize: AppTheme.fontCaption; font.bold: true }
                                }
                            }
                            Text { textFormat: Text.PlainText; text: row.platformLine; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall }
                        }
                        Item {
                            id: action
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 30; height: 30
                            BusyIndicator {
                                objectName: "removingRing"
                                visible: row.removing
                                running: visible
                                anchors.centerIn: parent
                                width: 20; height: 20
                                palette.dark: AppTheme.error
                            }
                            IconButton {
                                objectName: "removeButton"
                                visible: !row.removing && !row.isThis
                                anchors.fill: parent
                                radius: AppTheme.radiusMedium
                                glyph: "delete"
                                glyphSize: 18
                                glyphColor: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.75)
                                hoverGlyphColor: AppTheme.error
                                fill: AppTheme.errorVeil
                                hoverFill: AppTheme.errorVeilStrong
                                borderColor: AppTheme.errorOutline
                                hoverBorderColor: AppTheme.error
                                text: "Remove " + row.name
                                onClicked: panel.controller.removeDevice(row.deviceId)
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: right
        anchors.right: parent.right
        width: 360
        spacing: 14

        Card {
            objectName: "playerCard"
            width: parent.width
            implicitHeight: playerColumn.implicitHeight + 40
            height: implicitHeight
            Column {
                id: playerColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 6
                Row {
                    spacing: 10
                    bottomPadding: 8
                    Text { textFormat: Text.PlainText; text: "play_circle"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleLarge; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        Text { textFormat: Text.PlainText; text: "Player"; color: AppTheme.text; font.pixelSize: AppTheme.fontSubtitle; font.bold: true }
                        Text { textFormat: Text.PlainText; text: "Choose where to open streams"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall }
                    }
                }
                Repeater {
                    model: panel.controller.playerModel
                    delegate: Tile {
                        id: tile
                        required property int player
                        required property string label
                        required property string iconAsset
                        required property bool selected
                        objectName: "playerTile" + label
                        width: playerColumn.width
                        height: 52
                        radius: AppTheme.radiusBox
                        text: label
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onClicked: panel.controller.selectPlayer(tile.player)
                        Rectangle {
                            anchors.fill: parent
                            radius: tile.radius
                            color: tile.selected ? AppTheme.accentVeil : tile.hovered ? AppTheme.veilSubtle : "transparent"
                            border.color: tile.selected ? AppTheme.accent : tile.hovered ? AppTheme.veilStrong : "transparent"
                            Behavior on color { ColorAnimation { duration: AppTheme.hoverMs } }
                            Behavior on border.color { ColorAnimation { duration: AppTheme.hoverMs } }
                        }
                        Row {
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Item {
                                width: 32; height: 32
                                RoundedImage {
                                    id: appIcon
                                    anchors.fill: parent
                                    radius: 7.68
                                    picture: "qrc:/Orvane/" + tile.iconAsset
                                    sourceSize.width: 64
                                    sourceSize.height: 64
                                    visible: status === Image.Ready
                                }
                                LetterAvatar {
                                    visible: appIcon.status !== Image.Ready
                                    size: 32
                                    text: tile.label.length > 0 ? tile.label.charAt(0).toUpperCase() : "?"
                                    selected: tile.selected
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                width: tile.width - 110
                                text: tile.label
                                color: tile.selected ? AppTheme.accent : AppTheme.text
                                font.pixelSize: AppTheme.fontBody
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {
                            visible: tile.selected
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20; height: 20; radius: 10
                            color: AppTheme.accent
                            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "check"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontBody; color: AppTheme.text }
                        }
                    }
                }
                Row {
                    topPadding: 8
                    spacing: 6
                    Text { textFormat: Text.PlainText; text: "info"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontSubtitle; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; objectName: "chosenPlayer"; text: panel.controller.chosenPlayerLabel; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }

        // Spoiler-free mode.
        Card {
            objectName: "scoresCard"
            width: parent.width
            height: scoresColumn.implicitHeight + 40
            Column {
                id: scoresColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 10
                Row {
                    spacing: 10
                    Text { textFormat: Text.PlainText; text: "visibility_off"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleLarge; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "Match scores"; color: AppTheme.text; font.pixelSize: AppTheme.fontSubtitle; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                }
                ToggleSwitch {
                    objectName: "hideScoresSwitch"
                    text: "Hide scores"
                    checked: panel.controller.hideScores
                    onToggled: panel.controller.hideScores = checked
                }
                Text {
                    objectName: "hideScoresHint"
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Scores stay hidden until you choose Show score; the service's own notices, slides and web pages are not changed and may still show them."
                    color: AppTheme.secondaryText
                    font.pixelSize: AppTheme.fontSmall
                }
            }
        }
    }
}
