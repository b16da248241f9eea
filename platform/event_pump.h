#pragma once
// Dispatching the events already waiting, without eating a quit request.

namespace plat {

// Runs every event queued on the calling thread before this call (and what they queue at
// once). false when the application was asked to quit meanwhile: the request is not consumed,
// it still ends every running event loop. A nested event loop tells a quit from its own end by
// its exit code, as the application's waiting loops do.
bool dispatchPendingEvents();

} // namespace plat
