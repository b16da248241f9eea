/*
 * Keeps a drawing's records as runs of group codes and 8-byte values in two parallel arrays, with
 * each distinct text held once in a pool and referred to by id. A record is built by beginRecord,
 * the add calls and endRecord, in that order, so its items are the tail of the arrays until it is
 * closed. Tables, block lists and made-from marks name records by index. finish points space1 at
 * those lists, and Record and RecordList read back through the store, which must outlive them.
 */
#include "outside/morrit/store.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace morrit {

namespace {
constexpr size_t kChunk = size_t(1) << 20;
} // namespace

// Works on bytes, independent of the locale. Keys of tableNames are stored in this form, so a
// lookup key has to pass through here too.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

namespace {

// The types of the codes a file may hold, looked up rather than worked out per item.
struct ItemTypes {
    static constexpr int kCodes = kTypedCodes;
    ItemType type[kCodes] = {};
    constexpr ItemTypes() {
        for (int c = 0; c < kCodes; ++c) type[c] = computeItemType(c);
    }
};
// Filled at compile time, so the table is ready before any static object with a run-time
// constructor could ask for a type.
constexpr ItemTypes kItemTypes;

} // namespace

const ItemType* const kCodeItemTypes = kItemTypes.type;

ItemType itemTypeOf(int code) {
    return code >= 0 && code < ItemTypes::kCodes ? kItemTypes.type[code] : computeItemType(code);
}

// ---- TextPool ---------------------------------------------------------------------------------

TextPool::TextPool() {
    m_views.emplace_back();
}

// Equal texts share one id, counted from 1 because the constructor takes index 0. The map's key is
// a view of the pool's own copy, never of the caller's bytes, so the copy must be made before the
// entry.
TextId TextPool::intern(std::string_view text) {
    if (auto it = m_ids.find(text); it != m_ids.end()) return it->second;
    char* dst;
    // A text above 262,144 bytes gets a chunk of its own; m_next and m_left stay on the shared
    // chunk, which goes on filling.
    if (text.size() > kChunk / 4) {
        m_chunks.push_back(std::make_unique<char[]>(text.size() + 1));
        dst = m_chunks.back().get();
    } else {
        // The rest of the old chunk is given up, at most 262,144 bytes. m_left starts at 0, so the
        // first small text comes through here as well.
        if (m_left < text.size() + 1) {
            m_chunks.push_back(std::make_unique<char[]>(kChunk));
            m_next = m_chunks.back().get();
            m_left = kChunk;
        }
        dst = m_next;
        m_next += text.size() + 1;
        m_left -= text.size() + 1;
    }
    if (!text.empty()) std::memcpy(dst, text.data(), text.size());
    dst[text.size()] = 0;
    const std::string_view view(dst, text.size());
    const TextId id = TextId(m_views.size());
    m_views.push_back(view);
    m_ids.emplace(view, id);
    return id;
}

std::optional<std::string_view> TextPool::get(TextId id) const {
    if (id == 0 || id >= m_views.size()) return std::nullopt;
    return m_views[id];
}

// ---- Store ------------------------------------------------------------------------------------

Store::Store() {
    m_typeNames.emplace_back();
}

void Store::reserveFor(int64_t fileBytes) {
    if (fileBytes <= 0) return;
    // A group takes at least four bytes of ASCII and three of binary DXF.
    const size_t items = std::min<size_t>(size_t(fileBytes) / 4 + 64, size_t(1) << 31);
    m_codes.reserve(items);
    m_vals.reserve(items);
    m_recs.reserve(items / 4);
    model.reserve(items / 8);
    // Large pages for the big arrays: far fewer page faults while they fill.
    auto huge = [](void* p, size_t bytes) {
        // Only whole 2 MiB pages inside the array are advised: the start is rounded up and the end
        // down. An array under 2 MiB holds none and is skipped. The result is ignored since this
        // is only a hint.
        const uintptr_t page = uintptr_t(2) << 20;
        const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
        const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    };
    huge(m_codes.data(), m_codes.capacity() * sizeof(int16_t));
    huge(m_vals.data(), m_vals.capacity() * sizeof(uint64_t));
    huge(m_recs.data(), m_recs.capacity() * sizeof(RecInfo));
}

// Runs of the same type skip the map through m_lastType. Once the 16-bit index space is used up,
// new names get type 0, whose name is empty. The returned index stays valid until dropFrom removes
// it.
uint32_t Store::beginRecord(int kind, std::string_view typeName) {
    uint16_t type;
    if (m_lastType != 0 && m_typeNames[m_lastType] == typeName) {
        type = m_lastType;
    } else if (auto it = m_typeIds.find(std::string(typeName)); it != m_typeIds.end()) {
        type = it->second;
    } else if (m_typeNames.size() < 0xFFFF) {
        type = uint16_t(m_typeNames.size());
        m_typeNames.emplace_back(typeName);
        m_typeIds.emplace(std::string(typeName), type);
        if (typeName == "DIMSTYLE") m_dimstyleType = type;
    } else {
        type = 0;
    }
    m_lastType = type;
    RecInfo info;
    info.first = uint32_t(m_codes.size());
    info.kind = uint16_t(kind);
    info.type = type;
    m_recs.push_back(info);
    return uint32_t(m_recs.size() - 1);
}

void Store::addItem(const Item& item) {
    switch (item.type) {
    case ItemType::Real: addReal(item.code, item.real); break;
    case ItemType::Int: addInt(item.code, item.integer); break;
    case ItemType::Handle: addHandle(item.code, uint64_t(item.integer)); break;
    case ItemType::Text: addText(item.code, item.text); break;
    }
}

// firstXdata counts over all items, info.xdata from the record's start: with first 100, 112 items
// in total and firstXdata 109, count is 12 and xdata 9. The clamp keeps xdata within count.
void Store::endRecord(size_t firstXdata) {
    RecInfo& info = m_recs.back();
    info.count = uint32_t(m_codes.size() - info.first);
    info.xdata = uint32_t(std::min<size_t>(firstXdata - info.first, info.count));
}

void Store::endRecord() {
    RecInfo& info = m_recs.back();
    info.count = uint32_t(m_codes.size() - info.first);
    info.xdata = info.count;
    for (uint32_t i = 0; i < info.count; ++i) {
        if (m_codes[info.first + i] == 1001) {
            info.xdata = i;
            break;
        }
    }
}

// Records lie in the arrays in order, so cutting at r's first item removes exactly the items of r
// and its followers. The model, block and table lists are not touched; they must not keep indices
// from r on.
void Store::dropFrom(uint32_t r) {
    if (r >= m_recs.size()) return;
    const uint32_t items = m_recs[r].first;
    m_recs.resize(r);
    m_codes.resize(items);
    m_vals.resize(items);
    while (!m_madeFrom.empty() && m_madeFrom.back().first >= r) m_madeFrom.pop_back();
}

std::optional<Item> Store::first(uint32_t r, int code) const {
    const RecInfo& info = m_recs[r];
    for (uint32_t i = 0; i < info.count; ++i)
        if (m_codes[info.first + i] == code) return item(r, i);
    return std::nullopt;
}

// A kind outside 1 to 11 is ignored. DIMSTYLE records carry their handle in group 105, as group 5
// is a text there. A zero handle is not registered, and emplace keeps the first record of a
// repeated handle.
void Store::addTableRecord(int kind, uint32_t r, std::string_view name) {
    if (kind <= 0 || kind >= int(tables.size())) return;
    tables[size_t(kind)].push_back(r);
    if (!name.empty()) tableNames[size_t(kind)].emplace(upperAscii(name), r);
    const std::optional<Item> h = first(r, kind == kTabDimstyle ? 105 : 5);
    if (h && h->type == ItemType::Handle && h->integer != 0) tableHandles.emplace(uint64_t(h->integer), r);
}

void Store::toModelSpace(uint32_t r) {
    const RecInfo& rec = m_recs[r];
    for (uint32_t i = rec.first; i < rec.first + rec.count; ++i)
        if (m_codes[i] == 67) m_vals[i] = 0;
}

// Marks that do not rise are dropped, which keeps the list sorted for the binary search in
// madeFrom; a second mark of the same record leaves its first source.
void Store::markMadeFrom(uint32_t r, uint32_t source) {
    if (m_madeFrom.empty() || m_madeFrom.back().first < r) m_madeFrom.emplace_back(r, source);
}

std::optional<uint32_t> Store::madeFrom(uint32_t r) const {
    const auto it = std::lower_bound(m_madeFrom.begin(), m_madeFrom.end(), r,
                                     [](const std::pair<uint32_t, uint32_t>& e, uint32_t v) { return e.first < v; });
    if (it == m_madeFrom.end() || it->first != r) return std::nullopt;
    return it->second;
}

void Store::finish(const std::vector<uint32_t>* modelOverride) {
    // The override is copied because the RecordList built from it keeps a pointer to the elements,
    // and the caller's vector may be gone by then.
    if (modelOverride) m_modelOverride = *modelOverride;
    const std::vector<uint32_t>& m = modelOverride ? m_modelOverride : model;
    space1.modelSpace = RecordList(this, m.data(), m.size());
    space1.blocks.clear();
    space1.blocks.reserve(blocks.size());
    for (const Block& b : blocks) {
        BlockEntry e;
        e.name = b.name;
        e.block = Record(this, b.record);
        e.recordHandle = b.recordHandle;
        e.records = RecordList(this, b.records.data(), b.records.size());
        space1.blocks.push_back(e);
    }
}

// ---- Record, RecordList, Root -----------------------------------------------------------------

int Record::kind() const {
    return m_store ? int(m_store->info(m_index).kind) : int(kNoRecord);
}

std::string_view Record::typeName() const {
    return m_store ? m_store->typeName(m_index) : std::string_view();
}

// For a DIMSTYLE record group 5 fails the type test and the loop goes on to 105. The result is 0
// when neither gives a handle.
uint64_t Record::handle() const {
    if (!m_store) return 0;
    for (const int code : {5, 105})
        if (auto h = m_store->first(m_index, code); h && h->type == ItemType::Handle) return uint64_t(h->integer);
    return 0;
}

Record Record::madeFrom() const {
    if (!m_store) return Record();
    const std::optional<uint32_t> s = m_store->madeFrom(m_index);
    return s ? Record(m_store, *s) : Record();
}

size_t Record::itemCount() const {
    return m_store ? m_store->info(m_index).count : 0;
}

Item Record::item(size_t i) const {
    if (!m_store || i >= itemCount()) return Item{};
    return m_store->item(m_index, i);
}

size_t Record::xdataStart() const {
    return m_store ? m_store->info(m_index).xdata : 0;
}

int RecordList::kindAt(size_t i) const {
    if (!m_store || i >= m_count) return kNoRecord;
    return m_store->info(m_first[i]).kind;
}

} // namespace morrit
