import QtQuick
import Orvane

// The built-in player screen: the picture on black, and above it by state the error card, the
// retrying overlay, the controls, or a spinner while opening. Esc and every back control leave.
FocusScope {
    id: screen
    objectName: "playerPage"
    required property DesktopPlayerPageController controller
    required property Navigator navigator
    focus: true

    Component.onCompleted: {
        forceActiveFocus()
        controller.start()
    }
    // Gone to the mini-player, the stream plays on there; otherwise leaving the screen closes it.
    Component.onDestruction: if (!controller.miniPlayer) controller.close()
    Keys.onPressed: (event) => {
        if (screen.controller.handleKey(event.key, event.isAutoRepeat))
            event.accepted = true
    }
    Connections {
        target: screen.controller
        function onLeaveRequested() { screen.navigator.pop() }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.videoBackdrop
    }

    // The picture, scaled into the screen to fit (letterboxed) or fill (cropped).
    Item {
        id: videoLayer
        objectName: "fittedVideo"
        anchors.fill: parent
        clip: true
        readonly property var player: screen.controller.player
        readonly property real sourceW: player ? player.videoWidth : 0
        readonly property real sourceH: player ? player.videoHeight : 0
        readonly property bool showing: player !== null && player.initialized && sourceW > 0 && sourceH > 0
        readonly property real scale: !showing ? 1
            : screen.controller.fills ? Math.max(width / sourceW, height / sourceH)
                                                 : Math.min(width / sourceW, height / sourceH)
        // Present whenever there is a player (its render context must exist before the stream
        // starts); black until the picture's size is known.
        MpvVideoItem {
            id: video
            objectName: "videoItem"
            player: videoLayer.player
            visible: videoLayer.player !== null
            width: videoLayer.showing ? Math.round(videoLayer.sourceW * videoLayer.scale) : videoLayer.width
            height: videoLayer.showing ? Math.round(videoLayer.sourceH * videoLayer.scale) : videoLayer.height
            anchors.centerIn: parent
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            if (screen.controller.showsRetryCounter)
                return retrying
            if (screen.controller.failed)
                return errorCard
            return screen.controller.showsControls ? controls : opening
        }
    }

    // The hand-over to the next server, over whatever state the screen is in.
    Rectangle {
        id: noticeBanner
        objectName: "failoverNotice"
        readonly property string text: screen.controller.notice
        visible: text !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 84 // below the back control and the title
        width: Math.min(noticeRow.implicitWidth + 36, parent.width - 200)
        height: 44
        radius: 22
        color: AppTheme.overlayPanel
        border.color: AppTheme.warning
        border.width: 1
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        Row {
            id: noticeRow
            anchors.centerIn: parent
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "swap_horiz"
                font.family: AppTheme.iconFontFamily
                font.pixelSize: 20
                color: AppTheme.warning
            }
            Text {
                objectName: "failoverNoticeText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, noticeBanner.parent.width - 270)
                textFormat: Text.PlainText
                text: noticeBanner.text
                color: AppTheme.text
                font.pixelSize: 14
                elide: Text.ElideRight
            }
        }
    }

    Component {
        id: opening
        Item {
            Spinner { anchors.centerIn: parent }
            BackPill { x: 20; y: 20; onClicked: screen.controller.leave() }
        }
    }

    Component {
        id: retrying
        Item {
            objectName: "retryingOverlay"
            Rectangle {
                anchors.centerIn: parent
                width: column.implicitWidth + 48
                height: column.implicitHeight + 40
                radius: 16
                color: AppTheme.overlayPanel
                Column {
                    id: column
                    anchors.centerIn: parent
                    spacing: 12
                    Spinner { anchors.horizontalCenter: parent.horizontalCenter }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Stream ချိတ်နေသည်…"
                        color: AppTheme.text
                        font.pixelSize: 15
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "retryCounter"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "ကြိုးစားမှု " + screen.controller.retryCount + " / " + screen.controller.maxRetries
                        color: AppTheme.secondaryText
                        font.pixelSize: 13
                    }
                }
            }
            BackPill { x: 20; y: 20; onClicked: screen.controller.leave() }
        }
    }

    Component {
        id: errorCard
        Item {
            ProblemCard {
                objectName: "playerErrorCard"
                anchors.centerIn: parent
                width: 400
                glyph: "signal_cellular_connected_no_internet_0_bar"
                title: "Stream ဖွင့်မရပါ"
                message: "ကွန်နက်ရှင် စစ်ဆေးပြီး\nအခြား server တစ်ခု ကြိုးစားကြည့်ပါ"
                messageItem.lineHeight: 1.3
                PillButton {
                    objectName: "errorBackButton"
                    glyph: "arrow_back"
                    text: "နောက်သို့"
                    outlined: true
                    onClicked: screen.controller.leave()
                }
                PillButton {
                    objectName: "retryButton"
                    glyph: "refresh"
                    text: "ထပ်ကြိုးစား"
                    onClicked: screen.controller.manualRetry()
                }
            }
        }
    }

    Component {
        id: controls
        PlayerControlsOverlay {
            controller: screen.controller
        }
    }
}
