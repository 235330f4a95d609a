pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The channels of a tab as cards, built as they scroll into view; "No channels" for an empty list.
Item {
    id: root
    // The home screen's channel rows.
    property KeyedListModel channels: null
    signal open(int index)
    property alias grid: grid

    EmptyState { anchors.centerIn: parent; visible: !root.channels || root.channels.count === 0; icon: "tv"; text: "No channels" }
    CardGrid {
        id: grid
        objectName: "channelGrid"
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32 - gap
        maxTileWidth: 160
        tileHeight: 170
        gap: 12
        visible: !!root.channels && root.channels.count > 0
        model: root.channels
        onActivated: (index) => root.open(index)
        Accessible.name: "Channels"
        // Each card takes its row's roles; the cell's gap is the grid's.
        delegate: ChannelCard {
            id: card
            objectName: "channelCard" + card.index
            width: grid.tileWidth
            height: grid.tileHeight
            // The grid moves the keyboard between cards; the cards are no Tab stops of their own.
            focusPolicy: Qt.NoFocus
            current: card.GridView.isCurrentItem && grid.activeFocus
            onClicked: root.open(card.index)
        }
    }
}
