pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The matches of a tab as cards, built as they scroll into view; "No matches" for an empty list.
Item {
    id: root
    // The home screen's match rows.
    property KeyedListModel matches: null
    signal open(int index)
    // "Show score" on a card.
    signal reveal(int index)
    property alias grid: grid

    EmptyState { anchors.centerIn: parent; visible: !root.matches || root.matches.count === 0; icon: "sports_soccer"; text: "No matches" }
    CardGrid {
        id: grid
        objectName: "matchGrid"
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32 - gap
        visible: !!root.matches && root.matches.count > 0
        model: root.matches
        onActivated: (index) => root.open(index)
        // S shows the current card's score when it is kept back (the card's eye control, by keys).
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_S && !event.isAutoRepeat && grid.currentItem && (grid.currentItem as MatchCard).scoreHidden) {
                root.reveal(grid.currentIndex)
                event.accepted = true
            }
        }
        Accessible.name: "Matches"
        // Each card takes its row's roles; the cell's gap is the grid's.
        delegate: MatchCard {
            id: card
            objectName: "matchCard" + card.index
            width: grid.tileWidth
            height: grid.tileHeight
            // The grid moves the keyboard between cards; the cards are no Tab stops of their own.
            focusPolicy: Qt.NoFocus
            current: card.GridView.isCurrentItem && grid.activeFocus
            onClicked: root.open(card.index)
            onRevealScore: root.reveal(card.index)
        }
    }
}
