pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The account panel as the settings view places it.
Rectangle {
    id: host
    required property AccountPanelController controller
    width: 1280
    height: 800
    color: AppTheme.background
    Flickable {
        anchors.fill: parent
        anchors.margins: 32
        contentHeight: panel.implicitHeight
        AccountPanelView {
            id: panel
            objectName: "panelView"
            width: parent.width
            controller: host.controller
        }
    }
}
