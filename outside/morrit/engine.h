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
    uint32_t committed = 0;           // records below this went through engAddRecord
    uint64_t nextHandle = 0;          // next free handle
    std::vector<uint64_t> handles;    // per record; 0 none
    std::vector<RecId> headerList;    // header variables in order
    std::vector<RecId> classList;
    int targetFormat = kFmtAC1015;    // CNV_VER of the last pass over the built database
};

struct Engine {
    std::unique_ptr<Store> store;
    Status status;
    const std::atomic<int>* interrupt = nullptr;
    std::string layout;
    QString dwgSource; // the DWG the last analyse converted
    QString dwgDxf;    // and its DXF
    std::unique_ptr<WriteDb> write; // set while a write database exists (it is `store`)
    uint32_t nextCtx = 1;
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
