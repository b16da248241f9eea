#pragma once
// Looking at the user input pending on the UI thread without taking it, so that a long
// operation can stop when the user presses Escape or a mouse button.

namespace plat {

// While a scope lives, cancelRequested() runs the events waiting on the UI thread in a short
// bounded pass under an event filter that holds every event it sees (nothing else runs, so no
// command can edit a drawing meanwhile). The held events are posted again, in their order, when
// the scope ends, so the key or click that cancelled still reaches the application. Scopes nest;
// only the outermost one holds and re-posts. Off the UI thread, or without an application, it
// does nothing.
class InputPeekScope {
public:
    InputPeekScope();
    InputPeekScope(const InputPeekScope&) = delete;
    InputPeekScope& operator=(const InputPeekScope&) = delete;
    ~InputPeekScope();
};

// With a scope alive on the UI thread: a bounded pass over the waiting events (at most one
// every few milliseconds, the first at once), then whether an Escape key press or a left or
// right button press has been seen since the scope began. false without a scope.
bool isCancelInputPending();

// Test hook: the number of events held by the living scope.
int heldInputEventCount();

} // namespace plat
