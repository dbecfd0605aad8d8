#pragma once

// Hands a document to the desktop's opener for its kind of file (xdg-open), without waiting
// for it: the event loop goes on while the opener looks for a viewer and starts it. The opener
// runs detached from the program's terminal and input, in a session of its own with nothing to
// read, so that a terminal program it picks (lynx as www-browser) can neither take over the
// terminal the program was started from nor wait for keys for ever. Its complaints go where
// the program's own go.

#include <functional>

#include <QString>

class QObject;

// The opener that OpenDocument starts, looked for on the PATH.
inline constexpr const char* kDocumentOpener = "xdg-open";

enum TOpenFailure { ofNoOpener, ofOpenerFailed, ofNeedsTerminal };

// Starts the opener for `document` as a file URL, never a bare path, so that no folder name
// can pass for one of its options. `failed` runs, later, from the event loop, when the opener
// is not on the PATH or cannot start (ofNoOpener), when it ends with another status than 0 or
// by a signal (ofOpenerFailed), as it does when the desktop has no viewer for the kind of file,
// or when what it started draws a terminal's screen on its standard output (ofNeedsTerminal):
// a text-mode browser with no terminal shows nothing to anyone, so it is ended there. Other
// words on that output are passed on to the program's. The opener's process belongs to `owner`
// and ends with it: one still running then is killed, without the viewer it started, and
// `failed` is not called.
void OpenDocument(const QString& document, QObject& owner, std::function<void(TOpenFailure)> failed);
