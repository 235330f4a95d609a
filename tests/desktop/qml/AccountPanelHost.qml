import QtQuick
import Orvane

// The account panel as the settings view will place it, with the expiry banner at the bottom.
Rectangle {
    id: host
    required property AccountPanelController controller
    width: 1280
    height: 800
    color: AppTheme.background
    Flickable {
        anchors.fill: parent
        anchors.margins: 32
        anchors.bottomMargin: 32 + banner.height
        contentHeight: panel.implicitHeight
        AccountPanelView {
            id: panel
            objectName: "panelView"
            width: parent.width
            controller: host.controller
        }
    }
    ExpiryBanner {
        id: banner
        anchors.bottom: parent.bottom
        width: parent.width
        text: host.controller.bannerText
        expired: host.controller.bannerExpired
    }
}
