import QtQml 2.15
import Trellan.Oriscope 1.0

// The dialog without a window, for listing.
QtObject {
    property OpenFilePresenter dialog: OpenFilePresenter {}
}
