pragma ComponentBehavior: Bound
import QtQuick

// A screen pushed by the navigation test.
Rectangle {
    id: page
    objectName: "testPage"
    property string label
    color: "#203050"
    Text { anchors.centerIn: parent; text: page.label; color: "white" }
}
