pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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
    // Gone to the mini-player, the stream plays on there, and a multi-view tile plays on in its grid;
    // otherwise leaving the screen closes it.
    Component.onDestruction: if (!controller.miniPlayer && !controller.inMultiView) controller.close()
    // The player's keys go to the screen itself again, not to a control that kept the focus (the
    // quality button a menu was opened from would take Space and Enter for itself).
    function takeKeys() {
        forceActiveFocus()
        for (let item = Window.activeFocusItem, n = 0; item && item !== screen && n < 8; item = Window.activeFocusItem, ++n)
            item.focus = false
    }
    // Whether the keys have gone nowhere: to the screen stack or something around it, not to an item
    // of this screen or of a dialog.
    function keysAdrift() {
        const focused = Window.activeFocusItem
        if (!focused)
            return true
        for (let item = screen.StackView.view; item; item = item.parent)
            if (item === focused)
                return true
        return false
    }
    Keys.onPressed: (event) => {
        if (screen.controller.handleKey(event.key, event.isAutoRepeat))
            event.accepted = true
    }
    Connections {
        target: screen.controller
        // Only the screen on top leaves the stack. A covered one (the media panel's Stop reaches it)
        // stops its stream where it is, and goes when the screens above it have.
        function onLeaveRequested() {
            if (screen.StackView.view && screen.StackView.index === screen.StackView.view.depth - 1)
                screen.navigator.pop()
            else
                screen.controller.close()
        }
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
        readonly property VideoPlayer player: screen.controller.player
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

    BoundLoader {
        anchors.fill: parent
        // The layer that went may have held the keys (the quality button, its open menu). Once it
        // is gone (its menu goes a moment later), the screen on top takes back keys that went
        // nowhere with it, so its own keys (Esc first) keep working; keys held elsewhere (the new
        // layer's own control, a dialog) stay where they are.
        onLoaded: keysCheck.restart()
        Timer {
            id: keysCheck
            interval: 0
            onTriggered: if (screen.StackView.status === StackView.Active && screen.keysAdrift()) screen.takeKeys()
        }
        sourceComponent: {
            switch (screen.controller.layer) {
            case DesktopPlayerPageController.Retrying: return retrying
            case DesktopPlayerPageController.Failed: return errorCard
            case DesktopPlayerPageController.Controls: return controls
            default: return opening
            }
        }
    }

    // The hand-over to the next server, over whatever state the screen is in.
    PlayerNoticeBanner {
        notice: screen.controller.notice
        anchors.horizontalCenter: parent.horizontalCenter
        y: 84 // below the back control and the title
        maxWidth: parent.width - 200
    }

    // The stream information (I, or the bar's control): labels and values in two columns, under the
    // back control and the title (the window's own notices use the top right); read-only, it takes no
    // clicks from the picture.
    Rectangle {
        objectName: "streamInfo"
        visible: screen.controller.showsInfo && screen.controller.layer !== DesktopPlayerPageController.Failed
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        anchors.topMargin: 76
        width: infoRow.implicitWidth + 28
        height: infoRow.implicitHeight + 20
        radius: AppTheme.radiusSmall
        color: AppTheme.scrimStrong
        Row {
            id: infoRow
            x: 14
            y: 10
            spacing: 16
            Text {
                textFormat: Text.PlainText
                text: screen.controller.infoLabels
                color: AppTheme.secondaryText
                font.pixelSize: AppTheme.fontSmall
                lineHeight: 1.25
            }
            Text {
                objectName: "streamInfoValues"
                textFormat: Text.PlainText
                text: screen.controller.infoValues
                color: AppTheme.text
                font.pixelSize: AppTheme.fontSmall
                lineHeight: 1.25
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
            PlayerRetryingPanel {
                anchors.centerIn: parent
                controller: screen.controller
            }
            BackPill { x: 20; y: 20; onClicked: screen.controller.leave() }
        }
    }

    Component {
        id: errorCard
        Item {
            PlayerErrorCard {
                anchors.centerIn: parent
                controller: screen.controller
            }
        }
    }

    Component {
        id: controls
        PlayerControlsOverlay {
            controller: screen.controller
            onMenuClosed: screen.takeKeys()
        }
    }
}
