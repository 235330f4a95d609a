pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The home section: the featured slides, with loading, error and empty states.
Item {
    id: view
    required property DesktopHomePageController controller
    objectName: "homeSection"
    anchors.fill: parent
    visible: view.controller.currentSection === DesktopHomePageController.Home
    Spinner { anchors.centerIn: parent; visible: view.controller.loading }
    ErrorState {
        anchors.centerIn: parent
        visible: !view.controller.loading && view.controller.hasError
        text: view.controller.errorText
        onRetry: view.controller.load()
    }
    ErrorState {
        objectName: "homeUnreachable"
        anchors.centerIn: parent
        visible: view.controller.serviceUnreachable
        text: view.controller.unreachableText
        onRetry: view.controller.load()
    }
    EmptyState {
        anchors.centerIn: parent
        visible: !view.controller.loading && !view.controller.hasError && !view.controller.serviceUnreachable
                 && view.controller.slides.length === 0
        icon: "movie"
        text: "No featured slides"
    }
    // The carousel exists only while it is on screen: leaving takes its paging state and
    // timer with it, and coming back starts again at the first slide.
    BoundLoader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        y: 4
        height: Math.min(parent.height - 8, (width - 40) * 9 / 21 + 40)
        active: view.controller.currentSection === DesktopHomePageController.Home && !view.controller.loading && !view.controller.hasError
                && view.controller.slides.length > 0
        sourceComponent: PromoCarousel {
            slides: view.controller.slides
            onOpenLink: (url) => view.controller.openExternalUrl(url)
        }
    }
}
