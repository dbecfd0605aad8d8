#pragma once

// Hands a document to the desktop's opener for its kind of file (xdg-open), without waiting
// for it: the event loop goes on while the opener looks for a viewer and starts it. Its output
// and its complaints go where the program's own go.

#include <functional>

#include <QString>

class QObject;

// The opener that OpenDocument starts, looked for on the PATH.
inline constexpr const char* kDocumentOpener = "xdg-open";

enum TOpenFailure { ofNoOpener, ofOpenerFailed };

// Starts the opener for `document` as a file URL, never a bare path, so that no folder name
// can pass for one of its options. `failed` runs, later, from the event loop, when the opener
// is not on the PATH or cannot start (ofNoOpener), or when it ends with another status than 0
// or by a signal (ofOpenerFailed), as it does when the desktop has no viewer for the kind of
// file. The opener's process belongs to `owner` and ends with it: one still running then is
// killed, and `failed` is not called.
void OpenDocument(const QString& document, QObject& owner, std::function<void(TOpenFailure)> failed);
