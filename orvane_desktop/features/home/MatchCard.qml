pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// One match: the league with the LIVE badge or the time label, a divider, and the two teams either
// side of the score box. Live cards are framed red; hovered ones get a stronger frame and a shadow.
Tile {
    id: card
    // A row of the home screen's match list, by its roles.
    required property int index
    required property string league
    required property string home
    required property string away
    required property string homeLogo
    required property string awayLogo
    required property string score
    required property bool live
    required property string timeLabel
    required property bool reminded
    // Spoiler-free mode: the score is kept back until "Show score" is pressed.
    required property bool scoreHidden
    signal revealScore()
    text: home + " – " + away
    Accessible.description: (card.live ? "LIVE" : card.timeLabel) + (card.scoreHidden ? ", score hidden (S shows it)" : "")

    // The drop shadow of a hovered card.
    Rectangle {
        anchors.fill: frame
        anchors.topMargin: 6
        anchors.leftMargin: 2
        anchors.rightMargin: -2
        anchors.bottomMargin: -8
        radius: frame.radius + 2
        color: AppTheme.shadow
        opacity: card.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: AppTheme.hoverMs } }
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: AppTheme.radiusCard
        color: card.hovered ? AppTheme.raisedSurface : AppTheme.surface
        border.width: card.hovered ? 1.5 : 1
        border.color: card.live ? (card.hovered ? AppTheme.live : AppTheme.liveFrame) : (card.hovered ? AppTheme.accent : AppTheme.veil)
        Behavior on border.color { ColorAnimation { duration: AppTheme.hoverMs } }
        Behavior on color { ColorAnimation { duration: AppTheme.hoverMs } }

        Item {
            objectName: "matchHeader"
            x: frame.border.width
            y: frame.border.width
            width: parent.width - 2 * frame.border.width
            height: 44 - frame.border.width
            // The tint follows the card's rounded top corners and ends square at the divider: two
            // opaque pieces (the tint worked out over the card colour), so their overlap does not show.
            readonly property color tint: Qt.tint(frame.color, card.live ? AppTheme.errorVeilFaint : AppTheme.veilFaint)
            Rectangle { width: parent.width; height: parent.height; radius: frame.radius - frame.border.width; color: parent.tint }
            Rectangle { y: parent.height - 15; width: parent.width; height: 15; color: parent.tint }
            Text {
                textFormat: Text.PlainText
                x: 15
                width: parent.width - 30 - (badge.visible ? badge.width + 8 : timeText.visible ? timeText.implicitWidth + 8 : 0)
                       - (bell.visible ? bell.implicitWidth + 6 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: card.league
                color: AppTheme.secondaryText
                font.pixelSize: AppTheme.fontSmall
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            LiveBadge {
                id: badge
                visible: card.live
                anchors.right: parent.right
                anchors.rightMargin: 13
                anchors.verticalCenter: parent.verticalCenter
            }
            // A kick-off reminder is set for this match.
            Text {
                id: bell
                objectName: "reminderMark"
                textFormat: Text.PlainText
                visible: card.reminded
                anchors.right: badge.visible ? badge.left : timeText.visible ? timeText.left : parent.right
                anchors.rightMargin: badge.visible || timeText.visible ? 6 : 13
                anchors.verticalCenter: parent.verticalCenter
                text: "notifications_active"
                font.family: AppTheme.iconFontFamily
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.warning
            }
            Text {
                id: timeText
                textFormat: Text.PlainText
                objectName: "timeLabel"
                visible: !card.live && text !== ""
                anchors.right: parent.right
                anchors.rightMargin: 13
                anchors.verticalCenter: parent.verticalCenter
                text: card.timeLabel
                color: AppTheme.accent
                font.pixelSize: AppTheme.fontCaption
                font.weight: Font.DemiBold
            }
        }
        Rectangle { y: 44; width: parent.width; height: 1; color: AppTheme.hairline }
        Row {
            y: 45
            height: parent.height - 45
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            readonly property real teamWidth: (frame.width - 44 - 2 * 12 - 32) / 2
            TeamCell { width: parent.teamWidth; anchors.verticalCenter: parent.verticalCenter; name: card.home; logo: card.homeLogo }
            Rectangle {
                objectName: "scoreBox"
                visible: !card.scoreHidden
                width: 44; height: 28; radius: AppTheme.radiusMedium
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.hairline
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: card.score; color: AppTheme.text; font.pixelSize: AppTheme.fontSmall; font.bold: true }
            }
            // In the score's place, a small control of its own: it takes its click, not the card.
            ButtonBase {
                id: showScore
                objectName: "showScoreButton"
                visible: card.scoreHidden
                width: 44; height: 28
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                text: "Show score"
                onClicked: card.revealScore()
                Rectangle {
                    anchors.fill: parent
                    radius: AppTheme.radiusMedium
                    color: showScore.hovered ? AppTheme.veilStrong : AppTheme.hairline
                    border.color: showScore.hovered ? AppTheme.accent : "transparent"
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "visibility"
                        font.family: AppTheme.iconFontFamily
                        font.pixelSize: 18
                        color: AppTheme.secondaryText
                    }
                }
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: "Show score (S)"
            }
            TeamCell { width: parent.teamWidth; anchors.verticalCenter: parent.verticalCenter; name: card.away; logo: card.awayLogo }
        }
    }
}
