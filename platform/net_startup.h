#pragma once
// Start-up of the socket layer. Sockets need no start-up on this platform, so it succeeds; a
// test hook can make it fail to reach the caller's failure branch.

#include <functional>

namespace plat {

// True when sockets can be used.
bool netStartup();

// Answers netStartup in place of the platform; an empty hook restores the platform's answer.
using NetStartupHook = std::function<bool()>;
// Installs a hook and returns the one it replaces.
NetStartupHook setNetStartupHook(NetStartupHook hook);

} // namespace plat
