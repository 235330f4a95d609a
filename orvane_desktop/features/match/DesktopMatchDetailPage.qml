pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The match detail screen: an app bar (back, league, refresh), the match header (teams, score or
// "VS", LIVE or the kick-off time), then one panel with the streams heading, the countdown and the
// not-live warning for upcoming matches, and the stream area (spinner, error, empty, or the servers).
FocusScope {
    id: screen
    objectName: "matchDetailPage"
    required property DesktopMatchDetailPageController controller
    required property Navigator navigator
    focus: true

    Component.onCompleted: {
        forceActiveFocus()
        controller.start()
    }
    Component.onDestruction: controller.close()
    Keys.onEscapePressed: screen.navigator.pop()
    Connections {
        target: screen.controller
        function onLeaveRequested() { screen.navigator.pop() }
    }

    component TeamLogo: Item {
        id: logo
        property string source
        property int size: 58
        width: size
        height: size
        Image {
            id: image
            anchors.fill: parent
            source: logo.source
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize.width: logo.size * 2
            sourceSize.height: logo.size * 2
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.fill: parent
            visible: image.status !== Image.Ready
            radius: AppTheme.radiusMenu
            color: AppTheme.veil
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "sports_soccer"
                font.family: AppTheme.iconFontFamily
                font.pixelSize: logo.size * 0.55
                color: AppTheme.secondaryText
            }
        }
    }

    component TeamColumn: Column {
        id: team
        property string name
        property string logo
        width: 120
        spacing: 10
        TeamLogo { anchors.horizontalCenter: parent.horizontalCenter; source: team.logo }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: team.name
            color: AppTheme.text
            font.pixelSize: AppTheme.fontBodyLarge
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    component TimeCell: Column {
        id: cell
        property string value
        property string caption
        spacing: 2
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: cell.value; color: AppTheme.text; font.pixelSize: AppTheme.fontHeadline; font.bold: true }
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: cell.caption; color: AppTheme.secondaryText; font.pixelSize: 10 }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    // App bar.
    Item {
        id: appBar
        width: parent.width
        height: 64
        IconButton {
            objectName: "matchBack"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            diameter: 40
            glyph: "arrow_back"
            glyphSize: 24
            text: "Back"
            hoverFill: AppTheme.outline
            onClicked: screen.controller.leave()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "matchTitle"
            x: 68
            width: parent.width - 136
            anchors.verticalCenter: parent.verticalCenter
            text: screen.controller.appBarTitle
            color: AppTheme.text
            font.pixelSize: AppTheme.fontTitleSmall
            font.bold: true
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "reminderBell"
            visible: screen.controller.canRemind || screen.controller.reminded
            anchors.right: refresh.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            diameter: 40
            glyph: screen.controller.reminded ? "notifications_active" : "notifications_none"
            glyphSize: 24
            glyphColor: screen.controller.reminded ? AppTheme.warning : AppTheme.text
            text: screen.controller.reminded ? "Cancel the kick-off reminder" : "Remind me at kick-off"
            showToolTip: true
            hoverFill: AppTheme.outline
            onClicked: screen.controller.toggleReminder()
        }
        IconButton {
            id: refresh
            objectName: "matchRefresh"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            diameter: 40
            glyph: "refresh"
            glyphSize: 24
            text: "Refresh"
            showToolTip: true
            enabled: !screen.controller.loading
            opacity: screen.controller.loading ? 0.35 : 1
            hoverFill: AppTheme.outline
            onClicked: screen.controller.fetchStreams()
        }
    }

    Flickable {
        id: body
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: Math.min(900, body.width - 48)
            x: (body.width - width) / 2
            y: 8
            spacing: 18

            // Match header.
            Rectangle {
                objectName: "matchHeader"
                width: parent.width
                height: 190
                radius: AppTheme.radiusDialog
                color: AppTheme.surface
                Row {
                    anchors.centerIn: parent
                    spacing: 48
                    TeamColumn { name: screen.controller.homeName; logo: screen.controller.homeLogo; anchors.top: parent.top }
                    Column {
                        anchors.top: parent.top
                        spacing: 10
                        Rectangle {
                            visible: !screen.controller.scoreHidden
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.max(110, score.implicitWidth + 36)
                            height: 56
                            radius: AppTheme.radiusBox
                            color: AppTheme.hairline
                            border.color: AppTheme.outline
                            Text { textFormat: Text.PlainText; id: score; objectName: "matchScore"; anchors.centerIn: parent; text: screen.controller.scoreText; color: AppTheme.text; font.pixelSize: 28; font.bold: true }
                        }
                        // Spoiler-free mode: the score stays back until asked for.
                        PillButton {
                            objectName: "showScoreButton"
                            visible: screen.controller.scoreHidden
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: 56
                            glyph: "visibility"
                            text: "Show score"
                            // The button goes with the score shown: the keys stay on the screen.
                            onClicked: { screen.controller.revealScore(); screen.forceActiveFocus() }
                        }
                        Row {
                            objectName: "matchLiveBadge"
                            visible: screen.controller.live
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 6
                            Rectangle { width: 8; height: 8; radius: 4; color: AppTheme.live; anchors.verticalCenter: parent.verticalCenter }
                            Text { textFormat: Text.PlainText; text: "LIVE"; color: AppTheme.live; font.pixelSize: AppTheme.fontLabel; font.bold: true }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "matchTimeLabel"
                            visible: !screen.controller.live
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: screen.controller.timeLabel
                            color: AppTheme.accent
                            font.pixelSize: AppTheme.fontBody
                            font.weight: Font.DemiBold
                        }
                    }
                    TeamColumn { name: screen.controller.awayName; logo: screen.controller.awayLogo; anchors.top: parent.top }
                }
            }

            // Streams panel: heading, countdown and warning when upcoming, then the stream area.
            Rectangle {
                width: parent.width
                height: panel.implicitHeight + 36
                radius: AppTheme.radiusDialog
                color: AppTheme.surface
                border.color: AppTheme.hairline
                Column {
                    id: panel
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 14
                    Row {
                        spacing: 10
                        Text { textFormat: Text.PlainText; text: "live_tv"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleLarge; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: "ကြည့်နိုင်သော လိုင်းများ"; color: AppTheme.text; font.pixelSize: AppTheme.fontSubtitle; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                    Rectangle {
                        objectName: "countdownBanner"
                        visible: screen.controller.showCountdown
                        width: parent.width
                        height: 72
                        radius: AppTheme.radiusBox
                        color: AppTheme.accentVeil
                        Row {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Text { textFormat: Text.PlainText; text: "timer"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleLarge; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                            Text { textFormat: Text.PlainText; text: "ပွဲ မစမီ"; color: AppTheme.text; font.pixelSize: AppTheme.fontBodyLarge; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.rightMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            TimeCell { objectName: "countdownHours"; value: screen.controller.countdownHours; caption: "HRS" }
                            Text { textFormat: Text.PlainText; text: ":"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontTitleLarge; font.bold: true }
                            TimeCell { objectName: "countdownMinutes"; value: screen.controller.countdownMinutes; caption: "MIN" }
                            Text { textFormat: Text.PlainText; text: ":"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontTitleLarge; font.bold: true }
                            TimeCell { objectName: "countdownSeconds"; value: screen.controller.countdownSeconds; caption: "SEC" }
                        }
                    }
                    Row {
                        objectName: "notLiveWarning"
                        visible: screen.controller.upcoming
                        spacing: 8
                        Text { textFormat: Text.PlainText; text: "schedule"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleSmall; color: AppTheme.caution; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: "ပွဲအချိန်စခါ နီးမှ လိုင်းများ အစုံကြည့်လို့ရပါမယ်"; color: AppTheme.caution; font.pixelSize: AppTheme.fontLabel; anchors.verticalCenter: parent.verticalCenter }
                    }

                    // The stream area, by state.
                    Column {
                        objectName: "streamsLoading"
                        visible: screen.controller.loading
                        width: parent.width
                        topPadding: 24
                        bottomPadding: 24
                        spacing: 12
                        Spinner { anchors.horizontalCenter: parent.horizontalCenter }
                        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Fetching streams…"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontBody }
                    }
                    Column {
                        objectName: "streamsError"
                        visible: !screen.controller.loading && screen.controller.hasError
                        width: parent.width
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 10
                        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "signal_wifi_off"; font.family: AppTheme.iconFontFamily; font.pixelSize: 40; color: AppTheme.error }
                        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Stream ဖတ်မရပါ"; color: AppTheme.text; font.pixelSize: AppTheme.fontSubtitle; font.bold: true }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "streamsErrorText"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: screen.controller.errorText
                            color: AppTheme.secondaryText
                            font.pixelSize: AppTheme.fontSmall
                        }
                        PillButton {
                            objectName: "streamsRetry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            glyph: "refresh"
                            text: "ထပ်ကြိုးစားမည်"
                            onClicked: screen.controller.fetchStreams()
                        }
                    }
                    Column {
                        objectName: "streamsEmpty"
                        visible: !screen.controller.loading && !screen.controller.hasError && screen.controller.tileModel.count === 0
                        width: parent.width
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 10
                        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "link_off"; font.family: AppTheme.iconFontFamily; font.pixelSize: 40; color: AppTheme.secondaryText }
                        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Stream မရှိသေးပါ"; color: AppTheme.text; font.pixelSize: AppTheme.fontSubtitle; font.bold: true }
                        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "ပွဲ မစမီ နည်းနည်း ကြိုပြီး ပြန်ကြည့်ပေးပါ"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontLabel }
                        PillButton {
                            objectName: "streamsRefresh"
                            anchors.horizontalCenter: parent.horizontalCenter
                            glyph: "refresh"
                            text: "Refresh"
                            outlined: true
                            onClicked: screen.controller.fetchStreams()
                        }
                    }
                    Flow {
                        id: grid
                        objectName: "streamGrid"
                        visible: !screen.controller.loading && !screen.controller.hasError && screen.controller.tileModel.count > 0
                        width: parent.width
                        spacing: 10
                        readonly property int columns: Math.max(1, Math.ceil((width + 10) / 220))
                        readonly property real tileWidth: Math.min(210, (width - (columns - 1) * 10) / columns)
                        Repeater {
                            model: screen.controller.tileModel
                            delegate: Tile {
                                id: tile
                                required property int index
                                required property string name
                                required property string glyph
                                required property bool opening
                                required property bool multiView
                                objectName: "streamTile" + index
                                width: grid.tileWidth
                                height: 96
                                radius: AppTheme.radiusMenu
                                text: name
                                opacity: opening ? 0.45 : 1
                                hoverCursor: opening ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                                readonly property bool lit: hovered && !opening
                                onClicked: if (!tile.opening) screen.controller.openLink(tile.index)
                                Rectangle {
                                    anchors.fill: parent
                                    radius: tile.radius
                                    color: tile.lit ? AppTheme.accentVeilMedium : AppTheme.veilSubtle
                                    border.color: tile.lit ? AppTheme.accent : AppTheme.veil
                                    Behavior on color { ColorAnimation { duration: AppTheme.quickMs } }
                                    Behavior on border.color { ColorAnimation { duration: AppTheme.quickMs } }
                                }
                                // A live stream the built-in player plays can join the multi-view.
                                IconButton {
                                    objectName: "addToMultiView" + tile.index
                                    visible: tile.multiView
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    anchors.margins: 4
                                    diameter: 28
                                    glyphSize: 16
                                    glyph: "add_to_queue"
                                    text: "Add to multi-view"
                                    showToolTip: true
                                    onClicked: screen.controller.addToMultiView(tile.index)
                                }
                                Column {
                                    anchors.centerIn: parent
                                    width: parent.width - 20
                                    spacing: 8
                                    Rectangle {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 36; height: 36; radius: 18
                                        color: AppTheme.accentVeilMedium
                                        Text {
                                            textFormat: Text.PlainText
                                            visible: !tile.opening
                                            anchors.centerIn: parent
                                            text: tile.glyph
                                            font.family: AppTheme.iconFontFamily
                                            font.pixelSize: AppTheme.fontTitle
                                            color: AppTheme.accent
                                        }
                                        Spinner { visible: tile.opening; anchors.centerIn: parent; scale: 0.5 }
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: tile.name
                                        color: AppTheme.text
                                        font.pixelSize: AppTheme.fontLabel
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
