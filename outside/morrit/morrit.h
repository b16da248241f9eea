#pragma once
// Morrit: the DXF/DWG record engine. A pass reads a file into one in-memory record store
// (database space 1); the store stays until the next pass. Texts inside the engine are
// code page 932 bytes; characters code page 932 lacks are written "\U+XXXX".
//
// All calls run on the caller's thread; passes are synchronous and finish before they return.
// Records, items and texts handed out stay valid until the next analyse or load pass.

#include <QString>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morrit {

// ---- Format codes (result of the analyse pass) ----------------------------------------------
// -1 not a readable drawing; 0 none yet (option file: "any");
//  1 AC1006 (R10)   3 AC1009 (R11/R12)   4 AC1012 (R13)   5 AC1014 (R14)
//  6 AC1015 (2000)  7 AC1018 (2004)      8 AC1021 (2007)
//  9 reserved (never answered)           10 not analysed (the bridge's start value)
// 11 AC1024 (2010) 12 AC1027 (2013)      13 AC1032 (2018)
// A DWG file answers the code of its version, like the DXF of the same version.
enum FormatCode : int {
    kFmtUnknown = -1,
    kFmtNone = 0,
    kFmtAC1006 = 1,
    kFmtAC1009 = 3,
    kFmtAC1012 = 4,
    kFmtAC1014 = 5,
    kFmtAC1015 = 6,
    kFmtAC1018 = 7,
    kFmtAC1021 = 8,
    kFmtReserved = 9,
    kFmtNotAnalysed = 10,
    kFmtAC1024 = 11,
    kFmtAC1027 = 12,
    kFmtAC1032 = 13,
};
// "AC1015" -> 6; -1 for a version text outside the table.
int formatFromVersion(std::string_view acadver);
// 6 -> "AC1015"; empty for a code outside the table.
std::string_view versionOfFormat(int format);

// ---- Record kinds ---------------------------------------------------------------------------
// Entity and block-list records. Types outside this table get kKindOther; their DXF type name
// stays readable through Record::typeName().
enum Kind : int {
    kLine = 1,
    kPolyline = 2,
    kVertex = 3,
    kSeqend = 4,
    kArc = 5,
    kCircle = 6,
    kText = 7,
    kPoint = 8,
    kTrace = 9,
    kSolid = 10,
    kBlock = 12,
    kEndblk = 13,
    kDimension = 14,
    kInsert = 15,
    kAttdef = 16,
    kAttrib = 17,
    k3DFace = 18,
    kViewport = 19,
    kHatch = 20,     // kept only when hatches are not exploded (HATCH_IGNORE_MODE other than 2)
    kEllipse = 24,
    kSpline = 25,
    kMtext = 26,
    kLeader = 27,
    kLwpolyline = 38,
    kNoRecord = 79,  // what a list answers past its end
    kKindOther = 100,
};

// Table kinds.
enum TableKind : int {
    kTabVport = 1,
    kTabLtype = 2,
    kTabLayer = 3,
    kTabStyle = 4,
    kTabView = 5,
    kTabDimstyle = 6,
    kTabUcs = 7,
    kTabAppid = 8,
    kTabBlockRecord = 11,
};

// ---- Texts ----------------------------------------------------------------------------------
// A text object of the store: 0 is none. engGetText gives its code page 932 bytes.
using TextId = uint32_t;

// ---- Items ----------------------------------------------------------------------------------
// One group of a record: code and value. The type follows from the group code.
enum class ItemType : uint8_t { Real, Int, Handle, Text };
ItemType itemTypeOf(int code);
// itemTypeOf worked out; folds to a constant where the code is known when compiling.
constexpr ItemType computeItemType(int code) {
    if (code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
        code == 480 || code == 481 || code == 1005)
        return ItemType::Handle;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return ItemType::Real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
        return ItemType::Int;
    return ItemType::Text;
}
// The item types of the group codes 0 to kTypedCodes - 1, as itemTypeOf answers them.
inline constexpr int kTypedCodes = 1072;
extern const ItemType* const kCodeItemTypes;

struct Item {
    int code = 0;
    ItemType type = ItemType::Int;
    double real = 0.0;    // Real
    int64_t integer = 0;  // Int (also bool codes), Handle (the hexadecimal value)
    TextId text = 0;      // Text
};
// The item of group code with type, from its stored 8-byte value.
inline Item itemOf(int code, ItemType type, uint64_t v) {
    Item out;
    out.code = code;
    out.type = type;
    switch (type) {
    case ItemType::Real: std::memcpy(&out.real, &v, sizeof v); break;
    case ItemType::Int:
    case ItemType::Handle: out.integer = int64_t(v); break;
    case ItemType::Text: out.text = TextId(v); break;
    }
    return out;
}

class Store;

// A record of the store: a light reference, false when it names nothing.
class Record {
public:
    Record() = default;
    Record(const Store* store, uint32_t index) : m_store(store), m_index(index) {}
    explicit operator bool() const { return m_store != nullptr; }

    int kind() const;                  // Kind, or the table kind for table records
    std::string_view typeName() const; // DXF type ("LINE", "LAYER", ...)
    uint64_t handle() const;           // group 5 (105 for DIMSTYLE); 0 when none
    size_t itemCount() const;          // every group except 0 and 100, extended data included
    Item item(size_t i) const;
    size_t xdataStart() const;         // index of the first 1001 item; itemCount() when none
    // The record this one was made from (the HATCH of an exploded hatch's records); none for
    // records read from the file.
    Record madeFrom() const;

    const Store* store() const { return m_store; }
    uint32_t index() const { return m_index; }
    bool operator==(const Record& o) const { return m_store == o.m_store && m_index == o.m_index; }

private:
    const Store* m_store = nullptr;
    uint32_t m_index = 0;
};

// An ordered list of records (model space or one block's entities).
class RecordList {
public:
    RecordList() = default;
    RecordList(const Store* store, const uint32_t* first, size_t count)
        : m_store(store), m_first(first), m_count(count) {}
    size_t count() const { return m_count; }
    // None past the end.
    Record at(size_t i) const { return m_store && i < m_count ? Record(m_store, m_first[i]) : Record(); }
    int kindAt(size_t i) const; // kNoRecord past the end

private:
    const Store* m_store = nullptr;
    const uint32_t* m_first = nullptr;
    size_t m_count = 0;
};

// One entry of the block list.
struct BlockEntry {
    TextId name = 0;        // the block's name (group 2 of BLOCK)
    Record block;           // its BLOCK record
    uint64_t recordHandle = 0; // its BLOCK_RECORD handle (0 before AC1012)
    RecordList records;     // the BLOCK record, then the entities up to ENDBLK
};

// Database space 1: the loaded drawing.
struct Space {
    RecordList modelSpace;          // ENTITIES, or the selected layout's entities
    std::vector<BlockEntry> blocks; // in file order
};

// The root of the spaces: space(1) is the drawing; none before a load.
class Root {
public:
    const Space* space(int n) const { return n == 1 ? m_space1 : nullptr; }
    const Space* m_space1 = nullptr;
};

// ---- Status ---------------------------------------------------------------------------------
struct Status {
    bool finished = true;
    bool stopped = false; // the interrupt flag was set during the pass
    int result = 0;       // analyse: the format code; load: 0 success, else a failure code
    std::string message;  // why a pass failed, in the engine's words; empty otherwise
};

// Load failure codes (Status::result after engLoadFile).
enum LoadResult : int {
    kLoadOk = 0,
    kLoadOpenFailed = 1,   // missing, not a regular file, too large, unreadable
    kLoadBadFormat = 2,    // not DXF, version outside AC1006..AC1032, malformed or cut short
    kLoadStopped = 3,
    kLoadDwgFailed = 4,    // the DWG converter failed or the DWG is older than AC1012
    kLoadOptionFile = 5,   // ORG_VER names another version than the file has
    kLoadNoMemory = 6,     // memory ran out while the file was read
    kLoadSinkStopped = 7,  // the model-space sink answered false
};

// ---- Operations -----------------------------------------------------------------------------
// Points the engine at the interrupt flag it watches during passes (none: never stopped). The
// flag may be set from another thread; a pass that sees it set (at its start, every few
// thousand records, or at its end) ends stopped, and a stopped load keeps no database.
void engSetInterruptFlag(const std::atomic<int>* flag);

// Takes the model space while a load reads it, in runs, instead of after the load. A load
// hands its model space to a sink only when nothing after the ENTITIES section can change
// what the sink saw: an ASCII file, no layout selected, and no HEADER, TABLES, BLOCKS or
// ENTITIES section after it; otherwise the model space is loaded whole as without one.
class ModelSink {
public:
    virtual ~ModelSink() = default;
    // The sections before ENTITIES are loaded, with the records a load supplies: the database
    // answers for them (space 1, model space empty). fileBytes: the size of the file.
    virtual bool begin(int64_t fileBytes) = 0;
    // Space 1's model space holds the next records of the file; they are dropped when this
    // returns. Each run ends after a LINE, ARC, CIRCLE or POINT of the file, or at ENDSEC.
    virtual bool records() = 0;
};
// The sink for the next load pass only (null: none). A sink that answers false stops the load
// with kLoadSinkStopped. After a load with a sink, the model space of the database is what
// the sink did not take (empty when it took the ENTITIES section).
void engSetModelSink(ModelSink* sink);

// Largest input file a pass accepts (bytes).
constexpr int64_t kMaxFileBytes = int64_t(2) << 30;

// The passes: 0 = pass started (and, being synchronous, already finished); non-zero when the
// pass could not start (empty source path). The outcome is read with engPollStatus.
// logPath: "" writes no log; otherwise a short plain-text log of the pass is written there.
// optionFile: the "dxfcv.chg" to act on; a missing one leaves the defaults.
int engAnalyseFile(const QString& logPath, const QString& source, const QString& optionFile);
int engLoadFile(const QString& logPath, const QString& source, const QString& optionFile);
void engPollStatus(Status* status);

// 1 when layouts do not apply to files of that format (R12 and older, unknown codes), for
// query 6; 0 otherwise.
int engQueryFormat(int format, int query);
// Layout for the next load (space 1); an empty name selects none.
void engSelectLayout(int space, std::string_view layoutName);

// The root of the spaces after a load (an empty root before).
Root engGetRoot();

// Header variable by name ("$ACADVER") and group code; none when the file has no such group.
std::optional<Item> engGetHeaderVar(int space, std::string_view name, int group);

// Table record by name, ASCII case ignored (kinds 3, 4, 6, 11); none when missing.
Record engFindTableRecord(int space, int kind, std::string_view name);
// The same record, with its extended data (the store always keeps it).
Record engFindTableRecordEx(int space, int kind, std::string_view name);
// Table record by its hexadecimal handle text (kinds 4 and 11; others too); none when missing.
Record engGetTableRecord(int space, int kind, std::string_view hexHandle, int flags = 0);
// Records of a table in file order.
size_t engGetTableCount(int space, int kind);
Record engGetTableRecordAt(int space, int kind, size_t index);

// Text of a text object (none for 0 or an unknown id) / a text object for bytes.
std::optional<std::string_view> engGetText(int space, TextId text);
TextId engMakeText(int space, std::string_view text);

// Value of the first item of a group, or the default when the record lacks it.
double engGetItemReal(const Record& record, int group, double def = 0.0);
int64_t engGetItemInt(const Record& record, int group, int64_t def = 0);
// The value of an item as the two above answer it: the default for none or a text.
inline double engItemReal(const std::optional<Item>& item, double def) {
    if (!item) return def;
    if (item->type == ItemType::Real) return item->real;
    if (item->type == ItemType::Int) return double(item->integer);
    return def;
}
inline int64_t engItemInt(const std::optional<Item>& item, int64_t def) {
    if (!item) return def;
    if (item->type == ItemType::Int || item->type == ItemType::Handle) return item->integer;
    if (item->type == ItemType::Real && std::isfinite(item->real) && std::fabs(item->real) < 9.0e15)
        return int64_t(item->real);
    return def;
}
// Text object of the first item of a group (0 when none); handles answer their hex text.
TextId engGetItemText(const Record& record, int group);
// All items of a group, in order.
std::vector<Item> engGetItemList(const Record& record, int group);

// The first item of each group of a record, found in one pass: for readers that ask one
// record for many groups. Answers as Store-wide lookups do (extended data included).
class GroupIndex {
public:
    explicit GroupIndex(const Record& record);
    const Record& record() const { return m_record; }
    // Record::xdataStart of the record.
    size_t xdataStart() const { return m_xdata; }
    // Position of the first item of the group; itemCount() of the record when none.
    [[gnu::always_inline]] size_t position(int group) const {
        if (m_indexed && group >= 0 && group < kCodes)
            return (m_seen[group >> 6] >> (group & 63)) & 1 ? m_pos[group] : m_count;
        return scan(group);
    }
    std::optional<Item> first(int group) const {
        const size_t i = position(group);
        if (i >= m_count) return std::nullopt;
        return itemAt(i);
    }
    // engItemReal and engItemInt of first(group), without making the item; inlined, so that a
    // constant group's type is known.
    [[gnu::always_inline]] double real(int group, double def) const {
        const size_t i = position(group);
        if (i >= m_count) return def;
        switch (typeOfGroup(group)) {
        case ItemType::Real: return realAt(i);
        case ItemType::Int: return double(int64_t(m_vals[i]));
        default: return def;
        }
    }
    [[gnu::always_inline]] int64_t integer(int group, int64_t def) const {
        const size_t i = position(group);
        if (i >= m_count) return def;
        switch (typeOfGroup(group)) {
        case ItemType::Real: {
            const double v = realAt(i);
            return std::isfinite(v) && std::fabs(v) < 9.0e15 ? int64_t(v) : def;
        }
        case ItemType::Int:
        case ItemType::Handle: return int64_t(m_vals[i]);
        default: return def;
        }
    }

private:
    static constexpr int kCodes = 400; // groups indexed; others are looked up
    size_t scan(int group) const;
    // The type of the item at position i, as the store types it.
    ItemType typeAt(size_t i) const {
        const int code = m_codes[i];
        return code == 5 && m_fiveIsText ? ItemType::Text
               : code >= 0 && code < kTypedCodes ? kCodeItemTypes[code]
                                                 : itemTypeOf(code);
    }
    // typeAt of a position holding the group.
    ItemType typeOfGroup(int group) const {
        if (group == 5 && m_fiveIsText) return ItemType::Text;
        if (__builtin_constant_p(group)) return computeItemType(group);
        return group >= 0 && group < kTypedCodes ? kCodeItemTypes[group] : itemTypeOf(group);
    }
    Item itemAt(size_t i) const { return itemOf(m_codes[i], typeAt(i), m_vals[i]); }
    double realAt(size_t i) const {
        double v;
        std::memcpy(&v, &m_vals[i], sizeof v);
        return v;
    }
    Record m_record;
    size_t m_count = 0;
    size_t m_xdata = 0;
    const int16_t* m_codes = nullptr;
    const uint64_t* m_vals = nullptr;
    bool m_fiveIsText = false; // group 5 of a DIMSTYLE record is a name
    bool m_indexed = false;
    uint64_t m_seen[(kCodes + 63) / 64]; // groups present; m_pos holds only theirs
    uint16_t m_pos[kCodes];
};

} // namespace morrit
