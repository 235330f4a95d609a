pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The list sections (live, highlight, channels): the sub-tab bar, the section's title and refresh, and
// the match or channel grid.
Column {
    id: view
    required property DesktopHomePageController controller
    anchors.fill: parent
    visible: view.controller.currentSection === DesktopHomePageController.Live
             || view.controller.currentSection === DesktopHomePageController.Highlight
             || view.controller.currentSection === DesktopHomePageController.Channels
    Flickable {
        id: subTabs
        objectName: "subTabBar"
        visible: view.controller.tabNames.length >= 2
        width: parent.width
        height: visible ? 44 : 0
        contentWidth: tabRow.implicitWidth + 64
        clip: true
        // The bar's bottom line spans the bar (not its scrolling row).
        Rectangle { parent: subTabs; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.veil }
        Row {
            id: tabRow
            x: 32
            height: parent.height
            spacing: 24
            Repeater {
                model: view.controller.tabNames
                delegate: ButtonBase {
                    id: subTab
                    required property string modelData
                    required property int index
                    readonly property bool selected: index === view.controller.selectedTab
                    implicitWidth: tabLabel.implicitWidth
                    height: parent.height
                    text: modelData
                    ringRadius: AppTheme.radiusSmall
                    Accessible.role: Accessible.PageTab
                    Accessible.selected: selected
                    onClicked: view.controller.chooseTab(subTab.index)
                    // Left and Right move along the tabs.
                    Keys.onLeftPressed: if (index > 0) nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onRightPressed: if (index < view.controller.tabNames.length - 1) nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    // A tab reached by the keyboard scrolls into the bar's view.
                    onActiveFocusChanged: if (activeFocus) subTabs.contentX = Math.max(0, Math.min(x + tabRow.x - 32, subTabs.contentWidth - subTabs.width))
                    // Always shown, so not worth deferring; its size is read from the tab's label.
                    contentItem: Item { // qmllint disable deferred-property-id
                        Text { textFormat: Text.PlainText; id: tabLabel; anchors.centerIn: parent; text: subTab.modelData; color: subTab.selected ? AppTheme.accent : AppTheme.secondaryText; font.pixelSize: AppTheme.fontBody; font.bold: subTab.selected }
                        Rectangle { visible: subTab.selected; anchors.bottom: parent.bottom; width: parent.width; height: 2; color: AppTheme.accent }
                    }
                }
            }
        }
    }
    Item {
        width: parent.width
        height: 60
        Row {
            x: 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Text { textFormat: Text.PlainText; objectName: "sectionTitle"; text: view.controller.title; color: AppTheme.text; font.pixelSize: AppTheme.fontTitle; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            IconButton {
                objectName: "listRefresh"
                anchors.verticalCenter: parent.verticalCenter
                diameter: 32
                glyph: "refresh"
                glyphSize: 20
                text: "Refresh"
                showToolTip: true
                hoverFill: AppTheme.outline
                onClicked: view.controller.load()
            }
            BusyIndicator { visible: view.controller.loading; running: visible; width: 22; height: 22; anchors.verticalCenter: parent.verticalCenter }
        }
        Text {
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            text: view.controller.countText
            color: AppTheme.secondaryText
            font.pixelSize: AppTheme.fontLabel
        }
    }
    Item {
        width: parent.width
        height: parent.height - y
        // While loading, every list section shows skeleton cards in the match grid's geometry.
        CardGrid {
            id: skeletonGrid
            objectName: "skeletonGrid"
            anchors.fill: parent
            anchors.leftMargin: 32
            anchors.rightMargin: 32 - gap
            visible: view.controller.loading
            interactive: false
            // Made once and kept: each load shows and hides them.
            model: 12
            delegate: Item {
                width: skeletonGrid.cellWidth
                height: skeletonGrid.cellHeight
                CardSkeleton { width: parent.width - 16; height: 180 }
            }
        }
        ErrorState {
            objectName: "listError"
            anchors.centerIn: parent
            visible: !view.controller.loading && view.controller.hasError
            text: view.controller.errorText
            onRetry: view.controller.load()
        }
        ErrorState {
            objectName: "listUnreachable"
            anchors.centerIn: parent
            visible: view.controller.serviceUnreachable
            text: view.controller.unreachableText
            onRetry: view.controller.load()
        }
        MatchGrid {
            anchors.fill: parent
            visible: !view.controller.loading && !view.controller.hasError && !view.controller.serviceUnreachable
                     && view.controller.currentSection !== DesktopHomePageController.Channels
            // The grids keep their model while hidden (loading, another section): their cards stay
            // made, and a list that arrives is shown in the cards already there.
            matches: view.controller.matchModel
            onOpen: (index) => view.controller.openMatch(index)
            onReveal: (index) => view.controller.revealScore(index)
        }
        ChannelGrid {
            anchors.fill: parent
            visible: !view.controller.loading && !view.controller.hasError && view.controller.currentSection === DesktopHomePageController.Channels
            channels: view.controller.channelModel
            onOpen: (index) => view.controller.openChannel(index)
        }
    }
}
