pragma ComponentBehavior: Bound
import QtQuick
import QtWebEngine

// The one profile of the app's web views (made once, by the first view, in the engine's root
// context; see OrvaneWebView): off the record, so nothing a page stores is written to disk, and
// downloads refused.
WebEngineProfile {
    offTheRecord: true
    onDownloadRequested: (download) => download.cancel()
}
