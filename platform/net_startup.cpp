#include "platform/net_startup.h"

#include <mutex>
#include <utility>

namespace plat {
namespace {

std::mutex& lockNetStartup() {
    static std::mutex m;
    return m;
}

NetStartupHook& hook() {
    static NetStartupHook h;
    return h;
}

} // namespace

bool netStartup() {
    NetStartupHook h;
    {
        std::lock_guard<std::mutex> g(lockNetStartup());
        h = hook();
    }
    return h ? h() : true;
}

NetStartupHook setNetStartupHook(NetStartupHook replacement) {
    std::lock_guard<std::mutex> g(lockNetStartup());
    return std::exchange(hook(), std::move(replacement));
}

} // namespace plat
