import QtQuick

// A screen pushed by the navigation test.
Rectangle {
    objectName: "testPage"
    property string label
    color: "#203050"
    Text { anchors.centerIn: parent; text: parent.label; color: "white" }
}
