#pragma once
// The pointer's position on the screen. Asking the window system for it is a round trip to
// the server on X11, so an answer is kept while the pointer cannot have moved unseen: it is
// inside a window of the application, where the server reports every move, and no event of
// the window system has come since the answer was read. A pointer event of the server (on
// unscaled screens) gives the answer itself.

#include <QPoint>

namespace plat {

// The pointer's global position: the kept answer, else asked now.
QPoint cursorPos();
// Forgets the kept answer; the program calls it after moving the pointer itself.
void forgetCursorPos();

// While a scope lives, every reading shares the first one wherever the pointer is (one pass of
// updates over many controls sees one position). Scopes nest.
class CursorPosPass {
public:
    CursorPosPass();
    CursorPosPass(const CursorPosPass&) = delete;
    CursorPosPass& operator=(const CursorPosPass&) = delete;
    ~CursorPosPass();
};

// Test hook: how often the window system has been asked since the program began.
unsigned long cursorPosQueries();

} // namespace plat
