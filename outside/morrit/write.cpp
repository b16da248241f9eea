// The engine's write database: records built one by one into a record store, lists, handles.
#include "outside/morrit/engine.h"
#include "outside/morrit/tokenizer.h"

#include "platform/atomic_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace morrit {

namespace {

struct KindRow {
    int kind;
    const char* name;
};
// KindNames is filled from these rows at compile time, so a kind below 0 or above kwClass does not
// compile. A kind without a row keeps an empty name, and engCreateRecord then refuses it.
constexpr KindRow kWriteKinds[] = {
    {kwHeaderVar, "$"},     {kwLine, "LINE"},         {kwPolyline, "POLYLINE"}, {kwVertex, "VERTEX"},
    {kwSeqend, "SEQEND"},   {kwArc, "ARC"},           {kwCircle, "CIRCLE"},     {kwText, "TEXT"},
    {kwPoint, "POINT"},     {kwSolid, "SOLID"},       {kwBlock, "BLOCK"},       {kwEndblk, "ENDBLK"},
    {kwDimension, "DIMENSION"}, {kwInsert, "INSERT"}, {kwEllipse, "ELLIPSE"},   {kwSpline, "SPLINE"},
    {kwMtext, "MTEXT"},     {kwLeader, "LEADER"},     {kwTolerance, "TOLERANCE"}, {kwHatch, "HATCH"},
    {kwLwpolyline, "LWPOLYLINE"}, {kwWipeout, "WIPEOUT"}, {kwDimstyle, "DIMSTYLE"}, {kwLayer, "LAYER"},
    {kwLtype, "LTYPE"},     {kwStyle, "STYLE"},       {kwVport, "VPORT"},       {kwClass, "CLASS"},
};

// The engine, reached once per process from this side.
Engine& writeSideEngine() {
    static Engine& e = engine();
    return e;
}

// Null unless both halves of the database, WriteDb and Store, exist, so callers that get a pointer
// may use the store without checking it.
WriteDb* writeDb() {
    Engine& e = writeSideEngine();
    return e.write && e.store ? e.write.get() : nullptr;
}

// Asks for large pages for the whole 2 MB pages inside [p, p + bytes).
void hugePages(void* p, size_t bytes) {
    // The start is rounded up and the end down, so no page shared with other memory is touched.
    // With p = 0x250000 and 0x400000 bytes, begin is 0x400000 and end 0x600000: one page. A buffer
    // that holds no whole page gives end <= begin and no call. The result of madvise is ignored,
    // as it is only a hint.
    const uintptr_t page = uintptr_t(2) << 20;
    const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The record kind kept in the store: the table kind for table records, else the write kind.
int storeKind(int kind) {
    const int t = tableKindOfWrite(kind);
    return t ? t : kind;
}

// The test against kNoRec matters: db->open holds that value while nothing is open, and a plain
// comparison would then accept it as an open record.
bool openRecord(RecId rec) {
    const WriteDb* db = writeDb();
    return db && rec != kNoRec && db->open == rec;
}

// Does nothing when no record is open, so callers need not check first. The store must still exist
// while a record is open; engResetDatabase and engFreeDatabase drop both together.
void closeOpen() {
    Engine& e = writeSideEngine();
    if (e.write && e.write->open != kNoRec) {
        e.store->endRecord();
        e.write->open = kNoRec;
    }
}

// A value as the group code carries it.
void addConverted(Store& st, const WItem& w) {
    // The type is asked for the last record, the one the value is appended to. The code alone
    // decides only while the store has no record.
    const ItemType t = st.recordCount() ? st.itemType(st.recordCount() - 1, w.code) : itemTypeOf(w.code);
    if (t == ItemType::Real && w.type == kValReal) {
        st.addReal(w.code, w.real);
        return;
    }
    // Both number forms are prepared here so that the switch below can use the one its type needs.
    double real = w.real;
    int64_t integer = w.integer;
    std::string_view text;
    if (w.type == kValText) {
        text = st.texts().get(w.text).value_or(std::string_view());
        if (t == ItemType::Real) {
            // Text that does not parse gives 0 under a number group, so the group is still written
            // and those after it keep their places.
            if (!parseReal(text, &real)) real = 0.0;
        } else if (t == ItemType::Int) {
            if (!parseInt(text, &integer)) integer = 0;
        } else if (t == ItemType::Handle) {
            uint64_t h = 0;
            // Handles are read as hexadecimal: "1F" becomes 31.
            integer = parseHex(text, &h) ? int64_t(h) : 0;
        }
    } else if (w.type == kValReal) {
        // Converting a double outside the int64_t range is undefined, so the limit stays just
        // under 2^63 (about 9.22e18). 2.9 gives 2 and -2.9 gives -2; 1e19, infinities and NaN give
        // 0.
        integer = std::isfinite(real) && std::fabs(real) < 9.0e18 ? int64_t(real) : 0;
    } else {
        real = double(integer);
    }
    switch (t) {
    case ItemType::Real: st.addReal(w.code, real); break;
    case ItemType::Int: st.addInt(w.code, integer); break;
    case ItemType::Handle: st.addHandle(w.code, uint64_t(integer)); break;
    case ItemType::Text: {
        if (w.type == kValText) {
            // The text is already in the store, so its id is reused without interning the bytes
            // again.
            st.addText(w.code, w.text);
        } else {
            // Large enough for both formats: %.17g needs at most 24 characters and %lld at most
            // 20. Seventeen significant digits let a double read back exactly, at the price of
            // forms such as 0.10000000000000001 for 0.1.
            char buf[32];
            const int n = w.type == kValReal ? std::snprintf(buf, sizeof buf, "%.17g", real)
                                             : std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(integer));
            st.addText(w.code, st.texts().intern(std::string_view(buf, size_t(n))));
        }
        break;
    }
    }
}

// The name a record is listed under: group 2 (tables, blocks) or 9 (header variables).
std::string_view listedName(const Store& st, RecId r, int group) {
    // Empty when the group is absent or is not text. The view points into the store's texts, so it
    // must not outlive the store.
    const std::optional<Item> it = st.first(r, group);
    if (!it || it->type != ItemType::Text) return {};
    return st.texts().get(it->text).value_or(std::string_view());
}

} // namespace

// 0 means that the kind has no table. storeKind relies on this to keep such kinds as they are, and
// engInsertIntoList uses the same mapping to check a record against its list.
int tableKindOfWrite(int kind) {
    switch (kind) {
    case kwVport: return kTabVport;
    case kwLtype: return kTabLtype;
    case kwLayer: return kTabLayer;
    case kwStyle: return kTabStyle;
    case kwDimstyle: return kTabDimstyle;
    default: return 0;
    }
}

// The type names by kind, looked up rather than searched per record.
struct KindNames {
    // Sized by kwClass, which must therefore stay the highest write kind.
    static constexpr int kKinds = kwClass + 1;
    std::string_view name[kKinds] = {};
    constexpr KindNames() {
        for (const KindRow& r : kWriteKinds) name[r.kind] = r.name;
    }
};
constexpr KindNames kKindNames;

// Empty both for a number out of range and for a kind without a row in kWriteKinds; callers use
// that as the test for an unknown kind.
std::string_view writeKindName(int kind) {
    return kind >= 0 && kind < KindNames::kKinds ? kKindNames.name[kind] : std::string_view();
}

// The type must be neither kValText nor kValReal, since addConverted reads the integer only for
// the other types.
WItem wItemInt(int code, int64_t v, int type, int flag) {
    WItem w;
    w.code = code;
    w.type = type;
    w.integer = v;
    w.flag = flag;
    return w;
}

WItem wItemReal(int code, double v) {
    WItem w;
    w.code = code;
    w.type = kValReal;
    w.real = v;
    return w;
}

WItem wItemText(int code, TextId t) {
    WItem w;
    w.code = code;
    w.type = kValText;
    w.text = t;
    return w;
}

void engStartup() {}

// The old database is freed before the new one is made, so the two are never in memory together.
// When memory runs out both halves are dropped, writeDb() gives null and the other calls refuse
// their work.
void engResetDatabase() {
    Engine& e = writeSideEngine();
    e.layout.clear();
    e.status = Status{};
    e.write.reset();
    e.store.reset();
    try {
        e.store = std::make_unique<Store>();
        e.write = std::make_unique<WriteDb>();
    } catch (const std::bad_alloc&) {
        e.store.reset();
        e.write.reset();
        return;
    }
    // A fresh number for each database makes contexts handed out for an earlier one fail the ctx
    // comparison. The counter steps over 0 when it comes round.
    e.write->ctx = e.nextCtx++;
    if (e.nextCtx == 0) e.nextCtx = 1;
    e.write->nextHandle = kFirstRecordHandle;
}

// Makes nothing itself: it hands out the context of the database that engResetDatabase built,
// which must come first. Calling it again without a reset gives the same context.
Context engNewDatabase(int) {
    const WriteDb* db = writeDb();
    if (!db) return {};
    return Context{db->ctx, 1};
}

// A store without a write database beside it is left alone. nextCtx is kept, so contexts of the
// freed database do not match the next one.
void engFreeDatabase() {
    Engine& e = writeSideEngine();
    if (!e.write) return;
    e.write.reset();
    e.store.reset();
}

bool engWriting() {
    return writeDb() != nullptr;
}

// Only a hint: the vectors still grow on demand, which is why running out of memory is ignored
// here.
void engReserveEntities(int64_t count) {
    if (!writeDb() || count <= 0) return;
    try {
        // About twenty groups of four bytes each per entity record.
        Engine& e = writeSideEngine();
        e.store->reserveFor(count * 80);
        e.store->model.reserve(e.store->model.size() + size_t(count));
        e.write->handles.reserve(e.write->handles.size() + size_t(count));
        e.write->compact.reserve(e.write->compact.size() + size_t(count));
        // Twelve words is the most a compact entity can take: an arc has six reals of two 4-byte
        // words each.
        e.write->realWords.reserve(e.write->realWords.size() + size_t(count) * 12);
        // Large pages, as for the store: far fewer page faults while they fill.
        hugePages(e.write->compact.data(), e.write->compact.capacity() * sizeof(WriteDb::Compact));
        // Capacity is passed, not size, because the reserved part still to be filled is what
        // gains. A vector that outgrows it moves to memory without this advice.
        hugePages(e.write->realWords.data(), e.write->realWords.capacity() * sizeof(uint32_t));
        hugePages(e.write->handles.data(), e.write->handles.capacity() * sizeof(uint64_t));
        hugePages(e.store->model.data(), e.store->model.capacity() * sizeof(uint32_t));
    } catch (const std::bad_alloc&) {
    }
}

// The entity flag decides whether engCreateRecord writes the header's groups at all, and without
// it engAddModelEntity never takes the compact form.
RecHeader engInitTemplate(int entity) {
    RecHeader h;
    h.entity = entity != 0;
    return h;
}

int engRegisterKind(int kind) {
    return writeKindName(kind).empty() ? 0 : kind;
}

// Begins a record and leaves it open for the engSet calls, until engCloseRecord, the next record
// or a write closes it. At most one record is open at a time. An old context or an unknown kind
// gives kNoRec and leaves the open record as it was.
RecId engCreateRecord(const Context& ctx, int kind, const RecHeader* header, std::span<const WItem> items) {
    WriteDb* db = writeDb();
    const std::string_view typeName = writeKindName(kind);
    if (!db || ctx.ctx != db->ctx || typeName.empty()) return kNoRec;
    Store& st = *writeSideEngine().store;
    closeOpen();
    try {
        const RecId r = st.beginRecord(storeKind(kind), typeName);
        // handles is indexed by record id, so each record begun needs its own entry here. The 0
        // means no handle yet; commitPending gives one later.
        db->handles.push_back(0);
        db->pending.push_back(r);
        if (header && header->entity) {
            // Values equal to the defaults are left out, but the layer is always written. A header
            // with only color 1 set gives group 8 with "0" and group 62 with 1.
            if (header->space) st.addInt(67, header->space);
            st.addText(8, header->layer ? header->layer : st.texts().intern("0"));
            if (header->lineType) st.addText(6, header->lineType);
            if (header->color != 256) st.addInt(62, header->color);
            if (header->lineWeight != -1) st.addInt(370, header->lineWeight);
        }
        for (const WItem& w : items) {
            // The engine writes its own type lines and subclass markers.
            if (w.code == 0 || w.code == 100) continue;
            addConverted(st, w);
        }
        db->open = r;
        return r;
    } catch (const std::bad_alloc&) {
        return kNoRec;
    }
}

// Returns -1 when rec is not the open record. The open record is also the last in the store, which
// is why the type is asked of recordCount() - 1.
int engSetReal(RecId rec, int group, double value) {
    Engine& e = writeSideEngine();
    if (!e.write || !e.store || rec == kNoRec || e.write->open != rec) return -1;
    Store& st = *e.store;
    // A real under a real group (coordinates, mostly) goes straight in.
    if (st.itemType(st.recordCount() - 1, group) == ItemType::Real) st.addReal(group, value);
    else addConverted(st, wItemReal(group, value));
    return 0;
}

// y and z go under group + 10 and group + 20, so group 11 fills 11, 21 and 31. The direct way is
// taken only if all three are real groups; otherwise each value is converted on its own.
int engSetPoint(RecId rec, int group, double x, double y, double z) {
    Engine& e = writeSideEngine();
    if (!e.write || !e.store || rec == kNoRec || e.write->open != rec) return -1;
    Store& st = *e.store;
    const uint32_t last = st.recordCount() - 1;
    if (st.itemType(last, group) != ItemType::Real || st.itemType(last, group + 10) != ItemType::Real ||
        st.itemType(last, group + 20) != ItemType::Real) {
        engSetReal(rec, group, x);
        engSetReal(rec, group + 10, y);
        engSetReal(rec, group + 20, z);
        return 0;
    }
    st.addReal(group, x);
    st.addReal(group + 10, y);
    st.addReal(group + 20, z);
    return 0;
}

static_assert(sizeof(WriteDb::Compact) == 8, "a compact entity takes one 8-byte word");

// The kinds that can be stored compactly, with the groups they must have in exactly this order. A
// group's index here is its bit in zeros and narrow. No list may exceed six codes without
// enlarging words in engAddModelEntity and the reservation in engReserveEntities.
const int* compactCodes(int kind, size_t* count) {
    static constexpr int kLine[] = {10, 20, 30, 11, 21, 31};
    static constexpr int kCircle[] = {10, 20, 30, 40};
    static constexpr int kArc[] = {10, 20, 30, 40, 50, 51};
    static constexpr int kPoint[] = {10, 20, 30};
    switch (kind) {
    case kwLine: *count = std::size(kLine); return kLine;
    case kwCircle: *count = std::size(kCircle); return kCircle;
    case kwArc: *count = std::size(kArc); return kArc;
    case kwPoint: *count = std::size(kPoint); return kPoint;
    default: *count = 0; return nullptr;
    }
}

namespace {

// Entities with equal headers share one entry in db.heads, so a field left out here would give one
// entity the values of another.
bool sameHeader(const RecHeader& a, const RecHeader& b) {
    return a.entity == b.entity && a.layer == b.layer && a.lineType == b.lineType && a.color == b.color &&
           a.space == b.space && a.lineWeight == b.lineWeight;
}

// The index of the header in db.heads, added when new.
uint32_t headIndex(WriteDb& db, const RecHeader& h) {
    const uint64_t key = (uint64_t(h.layer) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(h.lineType) * 0xC2B2AE3D27D4EB4Full) ^
                         (uint64_t(uint32_t(h.color)) << 7) ^ (uint64_t(uint32_t(h.lineWeight)) << 19) ^
                         (uint64_t(uint32_t(h.space)) << 31);
    // headSlots is a small cache of indices into heads, picked by the top six bits of the product
    // (0 to 63). The hash only chooses the slot; sameHeader decides. A stale slot or a collision
    // costs just the search below, which then refills the slot.
    uint32_t& slot = db.headSlots[((key * 0x165667B19E3779F9ull) >> 58) % db.headSlots.size()];
    if (slot < db.heads.size() && sameHeader(db.heads[slot], h)) return slot;
    for (size_t i = 0; i < db.heads.size(); ++i)
        if (sameHeader(db.heads[i], h)) return slot = uint32_t(i);
    db.heads.push_back(h);
    return slot = uint32_t(db.heads.size() - 1);
}

} // namespace

// Adds a finished entity to model space in one of two forms: packed into db->compact and
// db->realWords when it fits, else as an ordinary record closed at once. Both ways append the id
// to the model list and leave no record open.
RecId engAddModelEntity(const Context& ctx, int kind, const RecHeader& header, std::span<const WReal> reals) {
    size_t count = 0;
    const int* codes = compactCodes(kind, &count);
    WriteDb* db = writeDb();
    // The sizes are compared before std::equal, which would otherwise read past the end of codes.
    // A circle with exactly 10, 20, 30, 40 can be packed; with one more group, or another order,
    // it becomes an ordinary record. The limits keep the header index, entity index and handle
    // within what the compact form allows.
    if (db && ctx.ctx == db->ctx && codes && header.entity && reals.size() == count &&
        db->heads.size() < WriteDb::kMaxHeads && db->compact.size() < kCompactRec &&
        db->nextHandle < WriteDb::kMaxCompactHandle &&
        std::equal(reals.begin(), reals.end(), codes, [](const WReal& w, int c) { return w.group == c; })) {
        Store& st = *writeSideEngine().store;
        closeOpen();
        try {
            // As engCreateRecord: a header without a layer names layer "0".
            if (header.layer == 0) st.texts().intern("0");
            WriteDb::Compact e;
            e.head = headIndex(*db, header);
            e.kind = unsigned(kind);
            // A zero takes no words, a value that a float holds exactly takes one, any other takes
            // two. A line from (0, 0, 0) to (1.5, 0.1, 0) has zeros = 39 (bits 0, 1, 2, 5), narrow
            // = 8 (bit 3) and three words: one for 1.5, two for 0.1.
            unsigned zeros = 0, narrow = 0;
            uint32_t words[12];
            size_t n = 0;
            for (size_t i = 0; i < count; ++i) {
                const double v = reals[i].value;
                if (v == 0.0) {
                    zeros |= 1u << i;
                } else if (std::fabs(v) <= std::numeric_limits<float>::max() && double(float(v)) == v) {
                    // The range is tested first because converting a double too large for float is
                    // undefined. NaN and infinities fail that test and are kept as doubles.
                    narrow |= 1u << i;
                    const float f = float(v);
                    std::memcpy(words + n, &f, sizeof f);
                    n += 1;
                } else {
                    std::memcpy(words + n, &v, sizeof v);
                    n += 2;
                }
            }
            // No start position is kept in the entity, so its words are found by adding up those
            // of the entities before it. Words and entities must therefore be appended in the same
            // order.
            db->realWords.insert(db->realWords.end(), words, words + n);
            e.zeros = zeros;
            e.narrow = narrow;
            // The flag tells this id from a store record, and the rest is the index that the
            // push_back below fills, so the size is read before it.
            const RecId r = kCompactRec | uint32_t(db->compact.size());
            db->compact.push_back(e);
            db->pending.push_back(r);
            st.model.push_back(r);
            return r;
        } catch (const std::bad_alloc&) {
            return kNoRec;
        }
    }
    // The general way, also taken once the compact limits are reached. A refused context or kind
    // ends here with kNoRec, before the model list is touched.
    const RecId r = engCreateRecord(ctx, kind, &header);
    if (r == kNoRec) return kNoRec;
    Store& st = *writeSideEngine().store;
    for (const WReal& w : reals) {
        if (st.itemType(r, w.group) == ItemType::Real) st.addReal(w.group, w.value);
        else addConverted(st, wItemReal(w.group, w.value));
    }
    closeOpen();
    st.model.push_back(r);
    return r;
}

int engSetInt(RecId rec, int group, int64_t value) {
    if (!openRecord(rec)) return -1;
    addConverted(*writeSideEngine().store, wItemInt(group, value, kValInt32));
    return 0;
}

int engSetText(RecId rec, int group, TextId text, int) {
    if (!openRecord(rec)) return -1;
    // Text id 0 stands for no text: the group is left out and the call still succeeds.
    if (text == 0) return 0;
    addConverted(*writeSideEngine().store, wItemText(group, text));
    return 0;
}

// Items are appended in the order given, and no codes are dropped as engCreateRecord does with its
// own.
int engSetXData(RecId rec, std::span<const WItem> items) {
    if (!openRecord(rec)) return -1;
    for (const WItem& w : items) addConverted(*writeSideEngine().store, w);
    return 0;
}

// An id that is not open is ignored, so closing a record twice, or after another has begun, does
// no harm.
void engCloseRecord(RecId rec, int) {
    if (openRecord(rec)) closeOpen();
}

// Lists count consecutive records from first on; 0 is success and 1 a refusal. Mode and position
// matter only for the classes, model and single block lists; header variables, tables and blocks
// are always appended.
int engInsertIntoList(int list, RecId first, uint32_t count, int mode, int64_t position) {
    WriteDb* db = writeDb();
    if (!db || first == kNoRec || count == 0) return 1;
    Store& st = *writeSideEngine().store;
    if (db->open != kNoRec && db->open >= first && db->open < first + count) closeOpen();
    // Summed in 64 bits so that a large count cannot wrap past the check. With 10 records, first 8
    // and count 3 give 11 and are refused.
    if (uint64_t(first) + count > st.recordCount()) return 1;
    if (list == kListModel && mode == kInsertAppend && count == 1) {
        // One entity at the end of model space, the common case.
        st.model.push_back(first);
        return 0;
    }
    std::vector<uint32_t>* target = nullptr;
    switch (list) {
    case kListHeader:
        for (uint32_t i = 0; i < count; ++i) {
            // Variables are keyed by upper-case name, so a repeated one replaces the earlier in
            // st.header, while headerList keeps both. A nameless record stops the run, with those
            // before it already listed.
            const std::string name = upperAscii(listedName(st, first + i, 9));
            if (name.empty()) return 1;
            st.header[name] = first + i;
            db->headerList.push_back(first + i);
        }
        return 0;
    case kListClasses: target = &db->classList; break;
    case kListLtype:
    case kListLayer:
    case kListStyle:
    case kListDimstyle:
    case kListVport: {
        for (uint32_t i = 0; i < count; ++i) {
            // Table records are stored under their table kind (see storeKind), so the list is
            // mapped the same way before comparing. A style offered to the layer list is refused.
            const int kind = st.info(first + i).kind;
            if (tableKindOfWrite(list == kListLtype ? kwLtype : list == kListLayer ? kwLayer
                                 : list == kListStyle ? kwStyle : list == kListDimstyle ? kwDimstyle : kwVport) != kind)
                return 1;
            st.addTableRecord(kind, first + i, listedName(st, first + i, 2));
        }
        return 0;
    }
    case kListBlocks: {
        // The run must begin with the BLOCK record, which names the block and is itself the first
        // of its records.
        if (st.info(first).kind != kwBlock) return 1;
        Store::Block b;
        const std::optional<Item> name = st.first(first, 2);
        b.name = name && name->type == ItemType::Text ? name->text : 0;
        b.record = first;
        for (uint32_t i = 0; i < count; ++i) b.records.push_back(first + i);
        st.blocks.push_back(std::move(b));
        return 0;
    }
    case kListModel: target = &st.model; break;
    default:
        // A block's own list is numbered kListBlockBase plus its index in st.blocks, as
        // engBlockPosition gives it: the third block is kListBlockBase + 2.
        if (list >= kListBlockBase && size_t(list - kListBlockBase) < st.blocks.size()) {
            target = &st.blocks[size_t(list - kListBlockBase)].records;
            break;
        }
        return 1;
    }
    // Any mode but kInsertAt appends, and positions are clamped: in a list of 5, -1 becomes 0 and
    // 9 becomes 5.
    int64_t at = mode == kInsertAt ? position : int64_t(target->size());
    if (at < 0) at = 0;
    if (at > int64_t(target->size())) at = int64_t(target->size());
    if (at == int64_t(target->size())) {
        for (uint32_t i = 0; i < count; ++i) target->push_back(first + i);
        return 0;
    }
    // Opening the whole gap at once moves the tail only once. Three records put at 2 in a list of
    // 5 take places 2 to 4, and the old entry 2 moves to 5.
    target->insert(target->begin() + at, count, 0);
    for (uint32_t i = 0; i < count; ++i) (*target)[size_t(at) + i] = first + i;
    return 0;
}

// -1 means no database or an unknown list, as against 0 for an empty one. Header variables are
// counted as listed, so repeated names count each time.
int64_t engListCount(int list) {
    const WriteDb* db = writeDb();
    if (!db) return -1;
    const Store& st = *writeSideEngine().store;
    switch (list) {
    case kListHeader: return int64_t(db->headerList.size());
    case kListClasses: return int64_t(db->classList.size());
    case kListLtype: return int64_t(st.tables[kTabLtype].size());
    case kListLayer: return int64_t(st.tables[kTabLayer].size());
    case kListStyle: return int64_t(st.tables[kTabStyle].size());
    case kListDimstyle: return int64_t(st.tables[kTabDimstyle].size());
    case kListVport: return int64_t(st.tables[kTabVport].size());
    case kListBlocks: return int64_t(st.blocks.size());
    case kListModel: return int64_t(st.model.size());
    default:
        if (list >= kListBlockBase && size_t(list - kListBlockBase) < st.blocks.size())
            return int64_t(st.blocks[size_t(list - kListBlockBase)].records.size());
        return -1;
    }
}

// Creates no record: it gives handles to those waiting in pending. Until then engRecordHandle
// answers 0 for them.
int engAddRecord(const Context& ctx) {
    WriteDb* db = writeDb();
    if (!db || ctx.ctx != db->ctx) return 1;
    commitPending(*db, *writeSideEngine().store);
    return 0;
}

// Handles follow the order of creation. With nextHandle at 0x30, a pending layer, header variable
// and line get 30, none and 31, as header variables and classes take no handle. Handles already
// set are kept.
void commitPending(WriteDb& db, const Store& st) {
    for (const RecId r : db.pending) {
        if (isCompactRec(r)) {
            // A compact entity carries its handle itself; db.handles covers store records only.
            WriteDb::Compact& e = db.compact[r & ~kCompactRec];
            if (e.handle == 0) e.handle = db.nextHandle++;
            continue;
        }
        if (r >= st.recordCount() || r >= db.handles.size()) continue;
        const int kind = st.info(r).kind;
        if (kind != kwHeaderVar && kind != kwClass && db.handles[r] == 0) db.handles[r] = db.nextHandle++;
    }
    db.pending.clear();
}

// Only looks at the next handle without using it up, and records still pending are not counted in.
// The buffer is left empty when the context does not match.
void engNextHandle(const Context& ctx, char* buf, size_t size) {
    if (!buf || size == 0) return;
    buf[0] = 0;
    const WriteDb* db = writeDb();
    if (!db || ctx.ctx != db->ctx) return;
    // Sixteen hexadecimal digits and the terminator fit in 20 bytes; a smaller buffer gets a cut
    // but terminated text. 255 is given as FF.
    std::snprintf(buf, std::min<size_t>(size, 20), "%llX", static_cast<unsigned long long>(db->nextHandle));
}

// 0 stands for an unknown record as well as for one without a handle.
uint64_t engRecordHandle(RecId rec) {
    const WriteDb* db = writeDb();
    if (db && isCompactRec(rec)) return (rec & ~kCompactRec) < db->compact.size() ? db->compact[rec & ~kCompactRec].handle : 0;
    return db && rec < db->handles.size() ? db->handles[rec] : 0;
}

int64_t engBlockPosition(RecId blockRecord) {
    const WriteDb* db = writeDb();
    if (!db) return -1;
    const Store& st = *writeSideEngine().store;
    for (size_t i = 0; i < st.blocks.size(); ++i)
        if (st.blocks[i].record == blockRecord) return int64_t(i);
    return -1;
}

// A stop returns 0 just as success does, so callers must look at status.stopped to tell them
// apart. Failures return 1, with a reason in the status except for an empty path or a missing
// database.
int engWriteFile(const QString& path, int type, int) {
    Engine& e = writeSideEngine();
    e.status = Status{};
    e.status.finished = true;
    WriteDb* db = writeDb();
    if (path.isEmpty() || !db) return 1;
    closeOpen();
    if (type != 0) {
        // No DWG writer: nothing is written.
        e.status.result = kLoadDwgFailed;
        e.status.message = "DWG files cannot be written";
        return 1;
    }
    if (engineInterrupted()) {
        e.status.stopped = true;
        e.status.result = kLoadStopped;
        return 0;
    }
    try {
        plat::AtomicFile file(path);
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) ok = writeDxfStream(file, *e.store, *db, db->targetFormat);
        // The last point where a stop is honoured: the stream has been written, but cancelling
        // here keeps it from being committed.
        if (ok && engineInterrupted()) {
            e.status.stopped = true;
            e.status.result = kLoadStopped;
            file.cancelWriting();
            return 0;
        }
        if (ok) ok = file.commit();
        if (!ok) {
            file.cancelWriting();
            e.status.result = kLoadOpenFailed;
            e.status.message = "the file cannot be written";
            return 1;
        }
    } catch (const std::bad_alloc&) {
        e.status.result = kLoadNoMemory;
        e.status.message = "not enough memory to write the file";
        return 1;
    }
    return 0;
}

// Like engWriteFile for a device the caller has opened, but in the given format instead of
// db->targetFormat. The engine's status is not set here, so the result is the only report, and
// running out of memory also gives false.
bool engWriteDxf(QIODevice& out, int format) {
    WriteDb* db = writeDb();
    if (!db) return false;
    closeOpen();
    try {
        return writeDxfStream(out, *writeSideEngine().store, *db, format);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace morrit
