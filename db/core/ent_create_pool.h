#pragma once
// The entity pool: memory of entity objects (CZlEnt's operator new and delete), kept in slabs
// of 2 MiB that each hold objects of one size. A class's slabs after its first are backed by
// huge pages, so that a drawing of a million entities costs a few hundred page faults instead
// of tens of thousands. While a class grows, a worker thread maps its next slab and has its
// pages cleared ahead (at most one such slab per class, dropped when the class shrinks). An
// emptied slab goes back to the system unless it is its class's last.
// Objects above kMaxBytes, and every object under AddressSanitizer (so that its checks keep
// seeing entities), come from the global heap. All calls are thread-safe.

#include <cstddef>

namespace entpool {

// Dimensions and texts too: a drawing of many pays for their memory by huge pages as well.
constexpr std::size_t kMaxBytes = 2048;

// Memory for one object of that size, 16-byte aligned; null when memory runs out.
void* allocate(std::size_t bytes) noexcept;
// The same for an object of that type size: 16-byte aligned when the size is a multiple of 16,
// else 8-byte aligned (all such an object can need) in a slot of the size rounded up to 8.
void* allocateObject(std::size_t bytes) noexcept;
// Gives back memory from allocate; bytes as asked then.
void release(void* p, std::size_t bytes) noexcept;
// Gives back memory from allocate whose size is not known.
void release(void* p) noexcept;

struct Stats {
    std::size_t slabs = 0;   // slabs held
    std::size_t objects = 0; // objects allocated and not yet given back
};
Stats stats();

// Asks for huge pages for the whole 2 MiB frames inside [p, p + bytes) of untouched memory from
// the heap, so that filling it costs a few page faults; does nothing below two frames.
void adviseHuge(void* p, std::size_t bytes) noexcept;

} // namespace entpool
