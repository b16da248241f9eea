#pragma once
// Process-wide state of the engine, shared by its reading and writing sides.

#include "outside/morrit/morrit_write.h"
#include "outside/morrit/store.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace morrit {

// The database being built by a write.
struct WriteDb {
    uint32_t ctx = 0;                 // context of the write (non-zero)
    RecId open = kNoRec;              // the record that takes items
    uint64_t nextHandle = 0;          // next free handle
    std::vector<uint64_t> handles;    // per record; 0 none
    std::vector<RecId> headerList;    // header variables in order
    std::vector<RecId> classList;
    int targetFormat = kFmtAC1015;    // CNV_VER of the last pass over the built database

    // Entities of model space made in one step with the usual groups of their kind (lines,
    // circles, arcs, points) are kept here, not in the store: their record ids carry
    // kCompactRec and index compact. Their reals follow each other in realWords, in the order
    // the entities were made: none for a real equal to zero (bit i of zeros), one word for a
    // real a float holds exactly (bit i of narrow), else two.
    struct Compact {
        uint64_t handle : 36 = 0;
        uint64_t head : 12 = 0; // index into heads
        uint64_t zeros : 6 = 0;
        uint64_t narrow : 6 = 0;
        uint64_t kind : 4 = 0;
    };
    static constexpr size_t kMaxHeads = 4096;
    static constexpr uint64_t kMaxCompactHandle = uint64_t(1) << 35;
    // The words the reals of an entity of count reals take.
    static size_t compactWords(const Compact& e, size_t count) {
        // Bits set in a 6-bit mask, looked up (no call for a population count).
        static constexpr uint8_t kBits[64] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 1, 2, 2, 3, 2, 3,
                                              3, 4, 2, 3, 3, 4, 3, 4, 4, 5, 1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4,
                                              3, 4, 4, 5, 2, 3, 3, 4, 3, 4, 4, 5, 3, 4, 4, 5, 4, 5, 5, 6};
        const unsigned kept = ~unsigned(e.zeros) & ((1u << count) - 1) & 63u;
        return size_t(kBits[kept] + kBits[kept & ~unsigned(e.narrow) & 63u]);
    }
    std::vector<Compact> compact;
    std::vector<uint32_t> realWords;
    std::vector<RecHeader> heads;       // distinct headers
    std::array<uint32_t, 64> headSlots; // by a hash of the header: a recent index into heads
    // Records made since the last engAddRecord, in the order they were made.
    std::vector<RecId> pending;
    WriteDb() { headSlots.fill(~0u); }
};

inline constexpr RecId kCompactRec = 0x80000000u;
inline bool isCompactRec(RecId r) {
    return r != kNoRec && (r & kCompactRec) != 0;
}

// Handles for the records made since the last commit, in the order they were made.
void commitPending(WriteDb& db, const Store& st);

// The group codes of the reals of an entity kind kept compact (null when the kind is not).
const int* compactCodes(int kind, size_t* count);

struct Engine {
    std::unique_ptr<Store> store;
    Status status;
    const std::atomic<int>* interrupt = nullptr;
    std::string layout;
    QString dwgSource; // the DWG the last analyse converted
    QString dwgDxf;    // and its DXF
    std::unique_ptr<WriteDb> write; // set while a write database exists (it is `store`)
    uint32_t nextCtx = 1;
    ModelSink* sink = nullptr;      // for the next load
    const Store* loading = nullptr; // the store a load is filling, while a sink takes its model space
};

Engine& engine();
bool engineInterrupted();

// The first handle given to records; lower ones are the file's fixed objects.
inline constexpr uint64_t kFirstRecordHandle = 0x20;

// Table kind of a write kind of a table record (0 for others).
int tableKindOfWrite(int writeKind);

// Writes the built database as DXF of a format code to out (dxf_writer.cpp).
bool writeDxfStream(QIODevice& out, Store& st, WriteDb& db, int format);
// The pass over the built database before it is written in an older format: records the
// format lacks become records it has (dxf_writer.cpp).
void convertDown(Store& st, WriteDb& db, int format);

} // namespace morrit
