pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The featured slides, one at a time across a rounded panel: the pictures page sideways (by
// themselves every 6 s, by the arrows, or dragged), the current slide's texts and open button lie
// over a shading gradient, and dots show the position. Draws nothing without slides.
Item {
    id: carousel
    objectName: "promoCarousel"
    // [{ cover, url, title, titleSize, subtitle, badge, buttonText }] (the home screen's slide rows)
    property var slides: []
    signal openLink(string url)

    readonly property int count: slideList.count
    SlideList { id: slideList; rows: carousel.slides }
    // The slide in view alone, whose texts the hero shows: its one delegate takes the next slide's
    // texts in place as the pages turn.
    SlideList { id: currentSlide; rows: carousel.count > 0 ? [carousel.slides[Math.min(pager.currentIndex, carousel.count - 1)]] : [] }
    // The paging position in pages; fractional while the pictures move.
    property real position: 0
    visible: count > 0

    PromoCarouselState {
        id: pager
        objectName: "carouselState"
        count: carousel.count
        shown: carousel.visible
        attached: panel.width > 0
        onAnimateRequested: (page, durationMs) => {
            paging.stop()
            paging.duration = durationMs
            paging.from = carousel.position
            paging.to = page
            paging.start()
        }
        // A new list of another length: jump to the (clamped) slide in view.
        onCountChanged: {
            paging.stop()
            carousel.position = currentIndex
        }
    }

    // The page in view follows the position, during animations and drags alike.
    onPositionChanged: pager.pageShown(Math.round(position))

    NumberAnimation {
        id: paging
        target: carousel
        property: "position"
        easing.type: Easing.OutCubic
    }

    Item {
        id: panel
        anchors.fill: parent
        anchors.margins: 20

        Rectangle { anchors.fill: parent; color: AppTheme.surface }

        // 1. The pictures, side by side; only the ones near the view are drawn.
        Repeater {
            model: slideList
            delegate: Item {
                id: slide
                required property int index
                required property string cover
                required property string url
                readonly property bool linked: url !== ""
                objectName: "promoSlide" + index
                x: (index - carousel.position) * panel.width
                width: panel.width
                height: panel.height
                visible: Math.abs(index - carousel.position) < 1
                // Only the slide in view and its neighbours hold their decoded picture (each is a few
                // MiB at this width, twice over with its texture); a slide further off lets go of it
                // and loads it again, from the disk cache, as it comes next to the one in view.
                readonly property bool near: Math.abs(index - carousel.position) < 1.5
                clip: true
                Image {
                    id: picture
                    objectName: "promoPicture"
                    anchors.fill: parent
                    source: slide.near ? slide.cover : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 1600
                    scale: slide.linked && slideMouse.containsMouse ? 1.012 : 1
                    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                }
                Rectangle {
                    anchors.fill: parent
                    visible: picture.status === Image.Error
                    color: AppTheme.surface
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "image_not_supported"; font.family: AppTheme.iconFontFamily; font.pixelSize: 32; color: AppTheme.secondaryText }
                }
                MouseArea {
                    id: slideMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: slide.linked ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: if (slide.linked) carousel.openLink(slide.url)
                }
            }
        }
        // Dragging pages by hand; on release the nearest page (or the next, for a flick) settles in view.
        DragHandler {
            id: drag
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            enabled: carousel.count > 1
            property real startPosition: 0
            onActiveChanged: {
                if (active) {
                    paging.stop()
                    startPosition = carousel.position
                } else {
                    const v = centroid.velocity.x
                    let page = Math.round(carousel.position)
                    if (Math.abs(v) > 400)
                        page = v < 0 ? Math.ceil(carousel.position) : Math.floor(carousel.position)
                    paging.stop()
                    paging.duration = 220
                    paging.from = carousel.position
                    paging.to = Math.max(0, Math.min(carousel.count - 1, page))
                    paging.start()
                }
            }
            onTranslationChanged: if (active) carousel.position = Math.max(0, Math.min(carousel.count - 1, startPosition - translation.x / panel.width))
        }

        // 2. Shading, so the texts stay readable; the pointer goes through it.
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.heroFadeTop }
                GradientStop { position: 0.45; color: AppTheme.heroFadeMiddle }
                GradientStop { position: 1; color: AppTheme.heroFadeBottom }
            }
        }

        // 3. The current slide's texts.
        Repeater {
            model: currentSlide
            delegate: Column {
                id: hero
                required property string url
                required property string title
                required property int titleSize
                required property string subtitle
                required property string badge
                required property string buttonText
                objectName: "heroCopy"
                visible: title !== ""
                anchors.left: parent.left
                anchors.leftMargin: 34
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 46
                width: Math.min(460, parent.width - 68)
                Rectangle {
                    objectName: "heroBadge"
                    visible: hero.badge !== ""
                    width: badgeText.implicitWidth + 20
                    height: 26
                    radius: AppTheme.radiusMedium
                    color: AppTheme.veil
                    border.color: AppTheme.outlineStrong
                    Text { textFormat: Text.PlainText; id: badgeText; anchors.centerIn: parent; text: hero.badge; color: AppTheme.text; font.pixelSize: AppTheme.fontSmall; font.bold: true }
                }
                Item { visible: hero.badge !== ""; width: 1; height: 14 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "heroTitle"
                    width: parent.width
                    text: hero.title
                    color: AppTheme.text
                    font.pixelSize: hero.titleSize
                    font.weight: Font.Black
                    font.letterSpacing: -0.7
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Item { visible: subtitle.visible; width: 1; height: 10 }
                Text {
                    id: subtitle
                    textFormat: Text.PlainText
                    objectName: "heroSubtitle"
                    visible: text !== ""
                    width: parent.width
                    text: hero.subtitle
                    color: AppTheme.mutedText
                    font.pixelSize: AppTheme.fontSubtitle
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Item { visible: openButton.visible; width: 1; height: 20 }
                LabelButton {
                    id: openButton
                    objectName: "heroOpen"
                    visible: hero.url !== ""
                    implicitHeight: 44
                    sidePadding: 18
                    gap: 8
                    glyph: "open_in_new"
                    text: hero.buttonText
                    bold: true
                    ink: AppTheme.inkOnLight
                    fill: AppTheme.text
                    hoverFill: AppTheme.inkHover
                    onClicked: carousel.openLink(hero.url)
                }
            }
        }

        // 4. Arrows and dots, with two or more slides.
        component CarouselArrow: IconButton {
            diameter: 40
            radius: AppTheme.radiusBox
            fill: AppTheme.shadow
            hoverFill: AppTheme.scrim
        }
        Row {
            visible: carousel.count >= 2
            anchors.right: parent.right
            anchors.rightMargin: 30
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 34
            spacing: 10
            CarouselArrow { objectName: "carouselLeft"; glyph: "chevron_left"; text: "Previous"; onClicked: pager.move(-1) }
            CarouselArrow { objectName: "carouselRight"; glyph: "chevron_right"; text: "Next"; onClicked: pager.move(1) }
        }
        Row {
            objectName: "carouselDots"
            visible: carousel.count >= 2
            anchors.left: parent.left
            anchors.leftMargin: 36
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 26
            spacing: 8
            Repeater {
                model: carousel.count
                delegate: Rectangle {
                    required property int index
                    readonly property bool isCurrent: index === pager.currentIndex
                    width: isCurrent ? 34 : 8
                    height: 7
                    radius: 3.5
                    color: isCurrent ? AppTheme.text : AppTheme.outlineBright
                    Behavior on width { NumberAnimation { duration: 160 } }
                    Behavior on color { ColorAnimation { duration: 160 } }
                }
            }
        }

        // 5. The rounded corners: the page's colour drawn over what lies outside a 20-radius outline.
        // A ring whose inner edge is the panel's rounded outline (radius 40 − width 20) and whose outer
        // part lies in the carousel's margin, where the page shows anyway. Unlike a masked layer, it
        // costs no offscreen copy of the panel, redrawn each frame the pictures move.
        Rectangle {
            x: -20
            y: -20
            width: parent.width + 40
            height: parent.height + 40
            radius: 40
            color: "transparent"
            border.width: 20
            border.color: AppTheme.background
            antialiasing: true
        }
    }
}
