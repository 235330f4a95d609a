pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A modal dialog: the window dimmed, with a card in its middle that holds the dialog's own items. A
// click outside the card or Esc closes it with `dismissResult`. The keyboard stays inside: Tab and
// Shift+Tab go round the card's controls only (a focusable guard at each end of the card turns the
// focus back to the other end), and when the dialog goes the focus returns to where it was before.
FocusScope {
    id: frame
    signal finished(var result)
    property var dismissResult: null
    property alias card: card
    default property alias cardItems: body.data
    anchors.fill: parent
    focus: true

    property Item focusBefore: null
    Component.onCompleted: {
        focusBefore = Window.activeFocusItem
        forceActiveFocus()
    }
    Component.onDestruction: {
        if (focusBefore)
            focusBefore.forceActiveFocus()
    }

    Keys.onEscapePressed: frame.finished(frame.dismissResult)
    // While the dialog itself holds the focus (as it opens), Tab goes to the card's first control.
    Keys.onTabPressed: focusEdge(startGuard, true)
    Keys.onBacktabPressed: focusEdge(endGuard, false)

    Rectangle {
        anchors.fill: parent
        color: AppTheme.scrim
        // Takes the pointer's hover too, so that nothing under the dialog lights up.
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: frame.finished(frame.dismissResult) }
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: 420
        radius: AppTheme.radiusDialog
        color: AppTheme.surface
        border.color: AppTheme.outline
        // Clicks on the card stay on the card.
        MouseArea { anchors.fill: parent }
        Item {
            id: startGuard
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) frame.focusEdge(endGuard, false)
        }
        Item {
            id: body
            anchors.fill: parent
        }
        Item {
            id: endGuard
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) frame.focusEdge(startGuard, true)
        }
    }
    // Focuses the card's first control (after the start guard) or its last (before the end guard).
    function focusEdge(guard, forward) {
        const item = guard.nextItemInFocusChain(forward)
        if (item && item !== startGuard && item !== endGuard)
            item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
}
