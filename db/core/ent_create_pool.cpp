#include "db/core/ent_create_pool.h"

#include "db/core/entity.h"
#include "db/core/geo_stamp.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>
#include <vector>

#include <sched.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define TVAN_ENTPOOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVAN_ENTPOOL_OFF 1
#endif
#endif

namespace entpool {

#ifndef TVAN_ENTPOOL_OFF

namespace {

// Slot sizes step by 8 bytes: an object whose size is not a multiple of 16 needs no more than
// 8-byte alignment, so it takes a slot of its size rounded up to 8 (allocateObject).
constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = kMaxBytes / kGrain;
constexpr std::size_t kSlabBytes = std::size_t(2) << 20;
constexpr std::size_t kHeadBytes = 128; // the slab header, rounded to keep objects aligned

struct FreeSlot {
    FreeSlot* next;
};

// Sits at the start of its slab.
struct Slab {
    Slab* prev = nullptr; // in its class's list of slabs with room
    Slab* next = nullptr;
    FreeSlot* free = nullptr;
    char* bump = nullptr; // slots never handed out start here
    char* end = nullptr;
    std::size_t size = 0; // slot bytes
    std::size_t live = 0;
    std::size_t cls = 0;
    bool listed = false;
};
static_assert(sizeof(Slab) <= kHeadBytes && kHeadBytes % kGrain == 0);

// The pool's lock: held for a few instructions, so it spins briefly (no call, no system call
// while nobody else holds it), then lets the holder run.
class SpinLock {
public:
    void lock() noexcept {
        int spins = 0;
        while (m_held.exchange(true, std::memory_order_acquire)) {
            while (m_held.load(std::memory_order_relaxed)) {
                if (++spins < 128) pause();
                else sched_yield();
            }
        }
    }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
    static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> m_held{false};
};

struct SizeClass {
    Slab* room = nullptr; // slabs with a free slot
    std::size_t slabs = 0;
};

struct Pool {
    SpinLock mutex;
    SizeClass classes[kClasses];
    std::unordered_set<uintptr_t> frames; // slab addresses
    std::size_t objects = 0;
    // Per class: a slab made ahead (mapped, its pages touched) and whether one is being made.
    void* spare[kClasses] = {};
    bool asked[kClasses] = {};
    bool noWorker = false; // the worker could not be started
};

Pool& pool() {
    static Pool* p = new Pool; // outlives every static drawing
    return *p;
}

Slab* slabOf(void* p) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kSlabBytes - 1));
}

void link(SizeClass& c, Slab* s) {
    s->prev = nullptr;
    s->next = c.room;
    if (c.room) c.room->prev = s;
    c.room = s;
    s->listed = true;
}

void unlink(SizeClass& c, Slab* s) {
    if (s->prev) s->prev->next = s->next;
    else c.room = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
    s->listed = false;
}

// 2 MiB of address space aligned to 2 MiB; 0 when the system has none.
uintptr_t mapSlab() {
    void* raw = ::mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return 0;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (begin + kSlabBytes - 1) & ~uintptr_t(kSlabBytes - 1);
    if (start > begin) ::munmap(raw, start - begin);
    const uintptr_t tail = start + kSlabBytes;
    if (begin + 2 * kSlabBytes > tail) ::munmap(reinterpret_cast<void*>(tail), begin + 2 * kSlabBytes - tail);
    return start;
}

// ---- slabs made ahead
// A class that grows past its first slab will mostly want another: a worker maps it and has the
// system clear its pages meanwhile, so that the thread making objects does not wait for that.

struct Ahead {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::size_t> wanted; // classes
};

Ahead& ahead() {
    static Ahead* a = new Ahead; // used by the worker for the life of the process
    return *a;
}

void makeAhead() {
    Ahead& a = ahead();
    Pool& pl = pool();
    for (;;) {
        std::size_t cls;
        {
            std::unique_lock<std::mutex> lock(a.mutex);
            a.wake.wait(lock, [&a] { return !a.wanted.empty(); });
            cls = a.wanted.back();
            a.wanted.pop_back();
        }
        uintptr_t start = mapSlab();
        if (start) {
            void* p = reinterpret_cast<void*>(start);
            ::madvise(p, kSlabBytes, MADV_HUGEPAGE);
            // Pages taken now; a system without the call has each touched.
            if (::madvise(p, kSlabBytes, MADV_POPULATE_WRITE) != 0)
                for (std::size_t at = 0; at < kSlabBytes; at += 4096)
                    reinterpret_cast<volatile char*>(p)[at] = 0;
        }
        {
            std::lock_guard<SpinLock> lock(pl.mutex);
            pl.asked[cls] = false;
            if (start && !pl.spare[cls]) {
                pl.spare[cls] = reinterpret_cast<void*>(start);
                start = 0;
            }
        }
        if (start) ::munmap(reinterpret_cast<void*>(start), kSlabBytes);
    }
}

// Asks the worker for a slab of the class (pool locked).
void askAhead(Pool& pl, std::size_t cls) {
    if (pl.noWorker || pl.asked[cls] || pl.spare[cls]) return;
    static const bool started = [] {
        try {
            std::thread(makeAhead).detach();
            return true;
        } catch (...) {
            return false;
        }
    }();
    if (!started) {
        pl.noWorker = true;
        return;
    }
    Ahead& a = ahead();
    try {
        std::lock_guard<std::mutex> lock(a.mutex);
        a.wanted.push_back(cls);
    } catch (...) {
        return;
    }
    pl.asked[cls] = true;
    a.wake.notify_one();
}

// A 2 MiB aligned slab for the class; null when the system has no memory.
Slab* newSlab(Pool& pl, std::size_t cls) {
    SizeClass& c = pl.classes[cls];
    uintptr_t start = 0;
    if (c.slabs > 0 && pl.spare[cls]) {
        start = reinterpret_cast<uintptr_t>(pl.spare[cls]);
        pl.spare[cls] = nullptr;
    } else {
        start = mapSlab();
        if (!start) return nullptr;
        // A class's first slab stays on small pages: a drawing with few objects of a size pays
        // for the pages it touches only.
        if (c.slabs > 0) ::madvise(reinterpret_cast<void*>(start), kSlabBytes, MADV_HUGEPAGE);
    }
    try {
        pl.frames.insert(start);
    } catch (...) {
        ::munmap(reinterpret_cast<void*>(start), kSlabBytes);
        return nullptr;
    }
    if (c.slabs > 0) askAhead(pl, cls);
    auto* s = new (reinterpret_cast<void*>(start)) Slab;
    s->size = (cls + 1) * kGrain;
    s->cls = cls;
    s->bump = reinterpret_cast<char*>(start) + kHeadBytes;
    s->end = reinterpret_cast<char*>(start) + kSlabBytes;
    ++c.slabs;
    link(c, s);
    return s;
}

void dropSlab(Pool& pl, Slab* s) {
    const std::size_t cls = s->cls;
    SizeClass& c = pl.classes[cls];
    unlink(c, s);
    --c.slabs;
    pl.frames.erase(reinterpret_cast<uintptr_t>(s));
    s->~Slab();
    ::munmap(static_cast<void*>(s), kSlabBytes);
    // A class that shrinks keeps no slab made ahead.
    if (pl.spare[cls]) {
        ::munmap(pl.spare[cls], kSlabBytes);
        pl.spare[cls] = nullptr;
    }
}

void give(Pool& pl, void* p) {
    Slab* s = slabOf(p);
    auto* slot = static_cast<FreeSlot*>(p);
    slot->next = s->free;
    s->free = slot;
    --s->live;
    --pl.objects;
    SizeClass& c = pl.classes[s->cls];
    if (!s->listed) link(c, s);
    // An empty slab goes back, unless the class would have no slab with room left.
    if (s->live == 0 && (c.room != s || s->next)) dropSlab(pl, s);
}

} // namespace

namespace {

void* allocateClass(std::size_t cls) noexcept {
    Pool& pl = pool();
    std::lock_guard<SpinLock> lock(pl.mutex);
    SizeClass& c = pl.classes[cls];
    Slab* s = c.room ? c.room : newSlab(pl, cls);
    if (!s) return nullptr;
    void* p;
    if (s->free) {
        p = s->free;
        s->free = s->free->next;
    } else {
        p = s->bump;
        s->bump += s->size;
    }
    ++s->live;
    ++pl.objects;
    if (!s->free && std::size_t(s->end - s->bump) < s->size) unlink(c, s);
    return p;
}

} // namespace

void* allocate(std::size_t bytes) noexcept {
    if (bytes == 0 || bytes > kMaxBytes) return ::operator new(bytes ? bytes : 1, std::nothrow);
    return allocateClass((bytes + 15) / 16 * 2 - 1);
}

void* allocateObject(std::size_t bytes) noexcept {
    if (bytes == 0 || bytes > kMaxBytes) return ::operator new(bytes ? bytes : 1, std::nothrow);
    return allocateClass((bytes + kGrain - 1) / kGrain - 1);
}

void release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0 || bytes > kMaxBytes) {
        ::operator delete(p);
        return;
    }
    Pool& pl = pool();
    std::lock_guard<SpinLock> lock(pl.mutex);
    give(pl, p);
}

void release(void* p) noexcept {
    if (!p) return;
    Pool& pl = pool();
    {
        std::lock_guard<SpinLock> lock(pl.mutex);
        if (pl.frames.count(reinterpret_cast<uintptr_t>(slabOf(p)))) {
            give(pl, p);
            return;
        }
    }
    ::operator delete(p);
}

Stats stats() {
    Pool& pl = pool();
    std::lock_guard<SpinLock> lock(pl.mutex);
    Stats s;
    s.slabs = pl.frames.size();
    s.objects = pl.objects;
    return s;
}

#else

void* allocate(std::size_t bytes) noexcept {
    return ::operator new(bytes, std::nothrow);
}
void* allocateObject(std::size_t bytes) noexcept {
    return ::operator new(bytes, std::nothrow);
}
void release(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void release(void* p) noexcept {
    ::operator delete(p);
}
Stats stats() {
    return {};
}

#endif

void adviseHuge(void* p, std::size_t bytes) noexcept {
    constexpr uintptr_t frame = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + frame - 1) & ~(frame - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(frame - 1);
    if (!p || end < begin + 2 * frame) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace entpool

void* CZlEnt::operator new(std::size_t bytes) {
    if (void* p = entpool::allocateObject(bytes)) return p;
    throw std::bad_alloc();
}

void* CZlEnt::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return entpool::allocateObject(bytes);
}

// Every entity freed moves the geometry stamp on: a new entity may take its address (and its
// place in a group's array).
void CZlEnt::operator delete(void* p, std::size_t bytes) noexcept {
    zlgeo::geoTouch();
    entpool::release(p, bytes);
}

void CZlEnt::operator delete(void* p, const std::nothrow_t&) noexcept {
    zlgeo::geoTouch();
    entpool::release(p);
}
