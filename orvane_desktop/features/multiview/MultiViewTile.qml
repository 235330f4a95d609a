pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// One stream of the multi-view: its picture fitted in the tile, and over it by state a spinner, the
// retry counter with the hand-over notice, or the error card at the tile's size. The tile with the
// sound has a highlighted frame. A click gives it the sound, a double-click opens it alone; the
// corner control removes it.
Item {
    id: tile
    required property DesktopPlayerPageController controller
    required property int number // 1…4, the key that gives it the sound
    property bool hasSound: false
    signal soundWanted()
    signal aloneWanted()
    signal removeWanted()

    // What the tile shows over its picture (`layer` is an Item's own).
    readonly property int shownLayer: controller.layer
    Accessible.role: Accessible.Pane
    Accessible.name: controller.title + (hasSound ? ", with sound" : "")

    Rectangle { anchors.fill: parent; color: AppTheme.videoBackdrop }

    Item {
        id: videoLayer
        anchors.fill: parent
        clip: true
        readonly property VideoPlayer player: tile.controller.player
        readonly property real sourceW: player ? player.videoWidth : 0
        readonly property real sourceH: player ? player.videoHeight : 0
        readonly property bool showing: player !== null && sourceW > 0 && sourceH > 0
        readonly property real scale: showing ? Math.min(width / sourceW, height / sourceH) : 1
        MpvVideoItem {
            objectName: "tileVideo" + tile.number
            player: videoLayer.player
            // Only once there is a picture: a tile still opening, retrying or failed draws nothing
            // here (on the software path such a picture-less view was drawn at the window's corner).
            visible: videoLayer.showing
            width: videoLayer.showing ? Math.round(videoLayer.sourceW * videoLayer.scale) : videoLayer.width
            height: videoLayer.showing ? Math.round(videoLayer.sourceH * videoLayer.scale) : videoLayer.height
            anchors.centerIn: parent
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.soundWanted()
        onDoubleClicked: tile.aloneWanted()
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 8
        visible: tile.shownLayer !== DesktopPlayerPageController.Failed
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: tile.shownLayer === DesktopPlayerPageController.Opening
        }
        BoundLoader {
            fills: false
            anchors.horizontalCenter: parent.horizontalCenter
            active: tile.shownLayer === DesktopPlayerPageController.Retrying
            visible: active
            sourceComponent: PlayerRetryingPanel {
                controller: tile.controller
                compact: true
            }
        }
        PlayerNoticeBanner {
            anchors.horizontalCenter: parent.horizontalCenter
            notice: tile.controller.notice
            compact: true
            maxWidth: parent.width
        }
    }
    BoundLoader {
        fills: false
        anchors.centerIn: parent
        active: tile.shownLayer === DesktopPlayerPageController.Failed
        sourceComponent: PlayerErrorCard {
            controller: tile.controller
            compact: true
            width: Math.min(360, tile.width - 24)
            showsHint: tile.height >= 300
        }
    }

    // The title and the sound, bottom left; the live badge, bottom right.
    Rectangle {
        x: 10
        y: parent.height - height - 10
        width: Math.min(titleRow.implicitWidth + 20, parent.width - 20 - badge.width - 10)
        height: 28
        radius: 14
        color: AppTheme.scrimStrong
        clip: true
        Row {
            id: titleRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: tile.hasSound ? "volume_up" : "volume_off"
                font.family: AppTheme.iconFontFamily
                font.pixelSize: 16
                color: tile.hasSound ? AppTheme.accent : AppTheme.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: tile.number + "  " + tile.controller.title
                color: AppTheme.text
                font.pixelSize: AppTheme.fontSmall
                font.bold: tile.hasSound
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    Rectangle {
        id: badge
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: parent.height - height - 10
        visible: tile.shownLayer === DesktopPlayerPageController.Controls
        width: badgeText.implicitWidth + 20
        height: 28
        radius: 14
        color: AppTheme.scrimStrong
        Text {
            id: badgeText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: tile.controller.liveBadge
            color: AppTheme.text
            font.bold: true
            font.pixelSize: AppTheme.fontSmall
        }
    }

    IconButton {
        objectName: "tileRemove" + tile.number
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        diameter: 32
        glyphSize: 18
        fill: AppTheme.scrimStrong
        glyph: "close"
        text: "Remove from multi-view"
        onClicked: tile.removeWanted()
    }

    // The frame of the tile with the sound, over everything but taking no clicks.
    Rectangle {
        objectName: "soundFrame" + tile.number
        anchors.fill: parent
        color: "transparent"
        border.width: tile.hasSound ? 3 : 1
        border.color: tile.hasSound ? AppTheme.accent : AppTheme.hairline
    }
}
