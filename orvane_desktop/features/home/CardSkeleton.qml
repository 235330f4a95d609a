pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The match card's shape while the list loads: header bars, a divider, two team placeholders with
// the score block between them.
Rectangle {
    objectName: "cardSkeleton"
    radius: AppTheme.radiusCard
    color: AppTheme.surface
    border.color: AppTheme.veil
    Item {
        width: parent.width
        height: 44
        Shimmer { x: 16; anchors.verticalCenter: parent.verticalCenter; width: 100; height: 12; radius: AppTheme.radiusSmall }
        Shimmer { anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter; width: 40; height: 12; radius: AppTheme.radiusSmall }
    }
    Rectangle { y: 44; width: parent.width; height: 1; color: AppTheme.hairline }
    component TeamPlaceholder: Column {
        spacing: 8
        Shimmer { anchors.horizontalCenter: parent.horizontalCenter; width: 40; height: 40; radius: AppTheme.radiusMedium }
        Shimmer { width: 70; height: 10; radius: AppTheme.radiusSmall }
    }
    Row {
        y: 45
        height: parent.height - 45
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 36
        TeamPlaceholder { anchors.verticalCenter: parent.verticalCenter }
        Shimmer { anchors.verticalCenter: parent.verticalCenter; width: 44; height: 28; radius: AppTheme.radiusMedium }
        TeamPlaceholder { anchors.verticalCenter: parent.verticalCenter }
    }
}
