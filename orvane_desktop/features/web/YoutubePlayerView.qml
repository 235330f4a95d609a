pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// One YouTube video in a web view through the IFrame Player API, YouTube's controls hidden. The
// player's console reports come out of `state` as signals.
Item {
    id: view
    property alias videoId: viewState.videoId
    property alias webOrigin: viewState.webOrigin
    readonly property YoutubePlayerViewState state: viewState

    YoutubePlayerViewState { id: viewState }

    OrvaneWebView {
        objectName: "youtubeWebView"
        anchors.fill: parent
        client: viewState
    }
}
