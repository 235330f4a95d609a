pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A bundled picture cropped to fill its box, with rounded corners. The corners are cut out of the
// picture's own pixels (made at `sourceSize`, which the caller sets: twice the box gives a smooth
// edge once scaled), so every scene graph draws them, the software one included.
Image {
    id: image
    // The picture's address (a bundled one, "qrc:/…").
    property url picture
    property real radius: 0
    source: radius > 0 ? Pictures.rounded(picture, Qt.size(width, height), radius) : picture
    fillMode: Image.PreserveAspectCrop
    smooth: true
    mipmap: true
}
