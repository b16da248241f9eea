#pragma once
// The record store of one loaded drawing: records as runs of (group code, 8-byte value)
// items kept in two flat arrays, texts interned in a chunked pool.

#include "outside/morrit/morrit.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace morrit {

// Interned code page 932 texts; views stay valid while the pool lives.
class TextPool {
public:
    TextPool();
    TextId intern(std::string_view text);
    std::optional<std::string_view> get(TextId id) const;
    size_t count() const { return m_views.size() - 1; }

private:
    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_left = 0;
    char* m_next = nullptr;
    std::vector<std::string_view> m_views; // index 0: none
    std::unordered_map<std::string_view, TextId> m_ids;
};

struct RecInfo {
    uint32_t first = 0; // first item
    uint32_t count = 0; // items
    uint32_t xdata = 0; // offset of the first 1001 item (count when none)
    uint16_t kind = 0;
    uint16_t type = 0;  // index into Store::m_typeNames
};

class Store {
public:
    Store();

    // Building. reserveFor: room for the records of a file of that many bytes (address space
    // only; pages are taken as they are filled).
    void reserveFor(int64_t fileBytes);
    uint32_t beginRecord(int kind, std::string_view typeName);
    void addReal(int code, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        addValue(code, bits);
    }
    void addInt(int code, int64_t v) { addValue(code, uint64_t(v)); }
    void addHandle(int code, uint64_t v) { addValue(code, v); }
    void addText(int code, TextId t) { addValue(code, t); }
    void addItem(const Item& item);
    void endRecord();
    // endRecord when the builder knows the position of the record's first 1001 item among
    // all items (itemTotal() when it added none).
    void endRecord(size_t firstXdata);
    uint32_t recordCount() const { return uint32_t(m_recs.size()); }
    size_t itemTotal() const { return m_codes.size(); }

    // Reading.
    const RecInfo& info(uint32_t r) const { return m_recs[r]; }
    Item item(uint32_t r, size_t i) const {
        const size_t at = m_recs[r].first + i;
        return itemOf(m_codes[at], itemType(r, m_codes[at]), m_vals[at]);
    }
    // The type of a group of record r: group 5 of a DIMSTYLE record is the arrow block's
    // name, elsewhere a handle.
    ItemType itemType(uint32_t r, int code) const {
        if (code == 5 && m_dimstyleType != 0 && m_recs[r].type == m_dimstyleType) return ItemType::Text;
        return code >= 0 && code < kTypedCodes ? kCodeItemTypes[code] : itemTypeOf(code);
    }
    int codeAt(uint32_t r, size_t i) const { return m_codes[m_recs[r].first + i]; }
    // The codes and values of record r's items, in order.
    const int16_t* codesOf(uint32_t r) const { return m_codes.data() + m_recs[r].first; }
    const uint64_t* valuesOf(uint32_t r) const { return m_vals.data() + m_recs[r].first; }
    // True when group 5 of record r is a text (a DIMSTYLE record's arrow block).
    bool fiveIsText(uint32_t r) const { return m_dimstyleType != 0 && m_recs[r].type == m_dimstyleType; }
    std::string_view typeName(uint32_t r) const { return m_typeNames[m_recs[r].type]; }
    std::optional<Item> first(uint32_t r, int code) const;

    TextPool& texts() const { return m_texts; }

    // Lists and tables, filled by the loader.
    std::vector<uint32_t> model;
    struct Block {
        TextId name = 0;
        uint32_t record = 0;
        uint64_t recordHandle = 0;
        std::vector<uint32_t> records;
    };
    std::vector<Block> blocks;
    std::array<std::vector<uint32_t>, 12> tables;
    std::array<std::unordered_map<std::string, uint32_t>, 12> tableNames; // upper-cased
    std::unordered_map<uint64_t, uint32_t> tableHandles;
    std::unordered_map<std::string, uint32_t> header; // variable name -> record
    struct Layout {
        std::string name; // code page 932
        uint64_t blockRecord = 0;
        int order = 0;
    };
    std::vector<Layout> layouts;

    // Marks record r as model space (its paper-space groups 67 become 0).
    void toModelSpace(uint32_t r);

    // Records made from another record (exploded hatches): r was made from source. Records
    // must be marked in the order they were made.
    void markMadeFrom(uint32_t r, uint32_t source);
    // The record r was made from; none (false) for records of the file.
    std::optional<uint32_t> madeFrom(uint32_t r) const;

    // Registers a table record under its kind, name and handle (first of a name wins).
    void addTableRecord(int kind, uint32_t r, std::string_view name);

    Space space1;
    // Builds space1 from the lists (after loading; the lists must not change afterwards).
    void finish(const std::vector<uint32_t>* modelOverride = nullptr);
    // Points space1's model space at the model list as it is now.
    void showModel() { space1.modelSpace = RecordList(this, model.data(), model.size()); }
    // Drops record r and every record after it, with their items (texts stay).
    void dropFrom(uint32_t r);

private:
    // Inlined: the loader adds every group through it.
    [[gnu::always_inline]] void addValue(int code, uint64_t v) {
        m_codes.push_back(int16_t(code));
        m_vals.push_back(v);
    }

    std::vector<RecInfo> m_recs;
    std::vector<int16_t> m_codes;
    std::vector<uint64_t> m_vals;
    std::vector<std::string> m_typeNames;
    std::unordered_map<std::string, uint16_t> m_typeIds;
    uint16_t m_lastType = 0;
    uint16_t m_dimstyleType = 0; // type index of "DIMSTYLE" records; 0 before the first
    mutable TextPool m_texts;
    std::vector<uint32_t> m_modelOverride;
    std::vector<std::pair<uint32_t, uint32_t>> m_madeFrom; // (record, source), by record
};

std::string upperAscii(std::string_view s);

} // namespace morrit
