/*
 * Reads a DXF token stream into a Store. analyseStream() looks at the first section for the
 * version and code page; loadStream() then checks these against the options, fixes the text
 * decoding and reads section after section. Each reader consumes its section up to ENDSEC, and a
 * record's end is noticed by reading the next record's start, which is kept as a pending token.
 * Entities may be replaced on the way in, or handed in runs to a sink and dropped. At the end,
 * missing standard records are supplied and the wanted layout is chosen.
 */
#include "outside/morrit/loader.h"

#include "outside/morrit/engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace morrit {

namespace {

constexpr uint32_t kInterruptEvery = 4096;     // records between looks at the interrupt flag
constexpr size_t kMaxHatchRecords = 200000;    // records one exploded hatch may give
constexpr size_t kMaxMadeRecords = 2000000;    // and all exploded hatches of one load
constexpr double kMaxHatchWork = 2e8;          // segment tests and dash steps of all hatches
constexpr uint64_t kMaxItems = 0xFFFFFFF0u;    // items the store can address
// A run may grow longer: it ends after a LINE, ARC, CIRCLE or POINT of the file, so that records
// belonging together, such as a POLYLINE and its vertices, are not split between two runs.
constexpr size_t kSinkRun = 4096;              // model records a sink takes at a time (at least)

int tableKindOfName(std::string_view name) {
    const std::string n = upperAscii(name);
    if (n == "VPORT") return kTabVport;
    if (n == "LTYPE") return kTabLtype;
    if (n == "LAYER") return kTabLayer;
    if (n == "STYLE") return kTabStyle;
    if (n == "VIEW") return kTabView;
    if (n == "DIMSTYLE") return kTabDimstyle;
    if (n == "UCS") return kTabUcs;
    if (n == "APPID") return kTabAppid;
    if (n == "BLOCK_RECORD") return kTabBlockRecord;
    return 0;
}

bool isToken(const Token& t, int code, std::string_view text) {
    return t.code == code && t.type == ItemType::Text && t.text == text;
}

// Serves one load: run() moves the store out on success. The read methods share m_tok and
// m_pending, one token of look-ahead, and whoever reads a token that belongs to the next record
// has to put it back there.
class Loader {
public:
    Loader(Tokenizer& tk, const HeadInfo& head, const LoadInput& in)
        : m_tk(tk), m_pipe(tk), m_head(head), m_in(in), m_st(std::make_unique<Store>()) {}

    LoadOutput run();

private:
    // Ok: the section was read to its end. Fail: m_message says why. Stop: the interrupt flag was
    // seen, which run() reports without a reason of its own.
    enum class Step { Ok, Fail, Stop };

    // Gives the token put back earlier before reading a new one. It is called inside sections
    // only, so the end of the data counts as a failure here, while run() accepts it between
    // sections.
    bool nextToken(Token& t) {
        if (m_pending) {
            m_pending = false;
            t = m_tok;
            return true;
        }
        const Tokenizer::Next n = m_pipe.next(t);
        return n == Tokenizer::Next::Token || failAtEnd(n);
    }
    bool failAtEnd(Tokenizer::Next n);
    // The first reason is kept, so a later failure on the way out cannot hide the cause. Returning
    // false lets callers write "return fail(...)".
    bool fail(const char* why) {
        if (m_message.empty()) m_message = why;
        return false;
    }
    TextId text(const Token& t);
    Step readSection();
    Step readHeader();
    Step readTables();
    Step readBlocks();
    Step readEntities(std::vector<uint32_t>* list, bool inBlocks);
    Step readObjects();
    Step skipSection();
    // Reads the groups of one record after its (0, type) group into the store (or nowhere).
    enum class RecordMode { Entity, Table, Skip, Layout };
    bool readRecordItems(RecordMode mode, Store::Layout* layout = nullptr);
    // Looks at the flag at one call in 4096, so the callers can ask at every record without much
    // cost. The flag pointer may be null, which means the load cannot be interrupted.
    bool interrupted() {
        if (++m_sinceCheck < kInterruptEvery) return false;
        m_sinceCheck = 0;
        return m_in.interrupt && m_in.interrupt->load(std::memory_order_relaxed) != 0;
    }
    // Puts the record on the list, or what replaces it, or nothing, depending on the options.
    void addEntity(uint32_t rec, std::vector<uint32_t>& list);
    // At the first ENTITIES section: whether the sink takes the model space, after its begin.
    bool startSink();
    // Hands the model list to the sink and drops its records; false when the sink refused.
    bool sinkRun();
    void supplyImplied();
    void selectLayout();

    Tokenizer& m_tk;
    TokenPipe m_pipe; // the tokenizer's groups, read ahead on a worker for large streams
    const HeadInfo& m_head;
    const LoadInput& m_in;
    std::unique_ptr<Store> m_st;
    TextCodec m_codec;
    Token m_tok;
    bool m_pending = false; // m_tok holds a group not yet used
    std::string m_scratch;
    std::string m_hex;
    struct RecentText {
        std::string raw; // the bytes of the file
        uint64_t head = 0; // their first eight bytes, zero-padded
        TextId id = 0;
    };
    // Shorter texts are padded with zeros, so "A" and "A" followed by a zero byte have the same
    // head; the size has to be compared as well.
    static uint64_t textHead(std::string_view s) {
        uint64_t h = 0;
        if (!s.empty()) std::memcpy(&h, s.data(), std::min<size_t>(s.size(), sizeof h));
        return h;
    }
    static constexpr size_t kRecentTexts = 16;
    static constexpr size_t kRecentTextBytes = 64;
    RecentText m_recent[kRecentTexts];
    uint8_t m_recentHint[64] = {}; // by leading bytes: the slot that held them last
    size_t m_nextRecent = 0;
    std::string m_message;
    uint32_t m_sinceCheck = 0;
    size_t m_firstXdata = 0; // position of the first 1001 item readRecordItems added (SIZE_MAX: none)
    std::string m_lastType; // type name of the last entity and its kind
    int m_lastKind = kKindOther;
    size_t m_made = 0; // records made from exploded hatches
    double m_hatchWork = kMaxHatchWork; // work the hatches still may take
    int m_format = kFmtAC1009;
    int m_targetFormat = -1;
    bool m_sinkAsked = false;   // the first ENTITIES section was reached
    bool m_sinking = false;     // the sink takes the records of this ENTITIES section
    bool m_sinkStopped = false; // and answered false
    uint32_t m_sinkMark = 0;    // the first record it takes
};

bool Loader::failAtEnd(Tokenizer::Next n) {
    return fail(n == Tokenizer::Next::End ? "data ends inside a section" : m_pipe.error().c_str());
}

// The id of a token's text in the store's text pool. Slots remember ids of texts already
// converted, so m_codec must be set up before the first call and not changed afterwards.
TextId Loader::text(const Token& t) {
    // Binary data is stored as upper-case hex digits without conversion: the bytes 1F and A0
    // become "1FA0".
    if (t.binaryChunk) {
        static const char hex[] = "0123456789ABCDEF";
        m_hex.clear();
        for (char c : t.text) {
            m_hex += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            m_hex += hex[static_cast<unsigned char>(c) & 0xF];
        }
        return m_st->texts().intern(m_hex);
    }
    // Records repeat a few texts (layers, line types): the last ones are matched by their bytes,
    // first the one last seen with the same leading bytes.
    const uint64_t head = textHead(t.text);
    const auto same = [&](const RecentText& r) {
        // Id 0 marks an unused slot. Up to eight bytes, equal heads and equal sizes mean equal
        // texts, so the string comparison is needed for longer ones only.
        return r.id != 0 && r.head == head && r.raw.size() == t.text.size() &&
               (t.text.size() <= sizeof head || r.raw == t.text);
    };
    // The top six bits of the product give a number from 0 to 63, the size of m_recentHint. Two
    // texts sharing an entry do no harm: the hint is checked with same() and all slots are
    // searched after a miss.
    uint8_t& hint = m_recentHint[(head * 0x9E3779B97F4A7C15ull) >> 58];
    if (same(m_recent[hint])) return m_recent[hint].id;
    for (size_t i = 0; i < kRecentTexts; ++i)
        if (same(m_recent[i])) {
            hint = uint8_t(i);
            return m_recent[i].id;
        }
    const TextId id = m_st->texts().intern(m_codec.toSjis(t.text, m_scratch));
    // Long texts are not remembered, which bounds the bytes the slots copy and compare. The slots
    // are overwritten in turn, oldest first, whether or not they were matched since.
    if (t.text.size() <= kRecentTextBytes) {
        RecentText& slot = m_recent[m_nextRecent];
        slot.raw.assign(t.text);
        slot.head = head;
        slot.id = id;
        hint = uint8_t(m_nextRecent);
        m_nextRecent = (m_nextRecent + 1) % kRecentTexts;
    }
    return id;
}

// The store is put in the result on success only. A failure inside a section fails the whole load,
// even if earlier sections were read.
LoadOutput Loader::run() {
    LoadOutput out;
    m_format = m_head.format;
    if (m_format < 1) {
        out.result = kLoadBadFormat;
        out.message = "not a DXF file of a known version";
        return out;
    }
    // An ORG_VER that is set must match the version found in the file; zero, a negative value and
    // kFmtNotAnalysed make no demand.
    if (m_in.options.orgVer > 0 && m_in.options.orgVer != kFmtNotAnalysed &&
        m_in.options.orgVer != m_format) {
        out.result = kLoadOptionFile;
        out.message = "ORG_VER differs from the file's version";
        return out;
    }
    if (m_in.options.cnvVer > 0 && m_in.options.cnvVer < m_format) {
        // A target is set only when the output is older than the file, and verDown is its lower
        // limit. For a file of format 5, cnvVer 2 and verDown 3 give 3, while verDown 6 is not
        // below 5 and gives -1, no target.
        m_targetFormat = std::max(m_in.options.cnvVer, m_in.options.verDown);
        if (m_targetFormat >= m_format) m_targetFormat = -1;
    }
    // From AC1021 on, DXF text is UTF-8 whatever code page the header names. The two special
    // format values are excluded because they are no versions, though they may compare as greater.
    if (m_format >= kFmtAC1021 && m_format != kFmtReserved && m_format != kFmtNotAnalysed) {
        m_codec.setUtf8();
    } else if (m_head.codePageName.empty() || !m_codec.setCodePage(m_head.codePageName)) {
        m_codec.setCodePage(m_in.options.dwgCodePage);
    }

    m_st->reserveFor(m_tk.size());
    int sections = 0;
    for (;;) {
        Token t;
        const Tokenizer::Next n = m_pipe.next(t);
        if (n == Tokenizer::Next::End) break;
        if (n == Tokenizer::Next::Error) {
            fail(m_pipe.error().c_str());
            sections = -1;
            break;
        }
        if (t.code == 999) continue;
        if (isToken(t, 0, "EOF")) break;
        if (!isToken(t, 0, "SECTION")) {
            fail("a group outside the sections");
            // -1 marks a failure and leads to kLoadBadFormat below. Zero leads there too, so a
            // stream without a section is refused even if it ends properly.
            sections = -1;
            break;
        }
        const Step s = readSection();
        if (s == Step::Stop) {
            out.result = kLoadStopped;
            out.message = "stopped";
            return out;
        }
        if (s == Step::Fail) {
            sections = -1;
            break;
        }
        ++sections;
    }
    // Has to come before the test of sections: a sink that stops also comes back as Step::Fail and
    // would otherwise be reported as a bad format.
    if (m_sinkStopped) {
        out.result = kLoadSinkStopped;
        out.message = m_message;
        return out;
    }
    if (sections <= 0) {
        out.result = kLoadBadFormat;
        out.message = m_message.empty() ? "no section" : m_message;
        return out;
    }
    // Adds nothing a second time if startSink() has already called it, since names and variables
    // present by now are left alone.
    supplyImplied();
    selectLayout();
    out.result = kLoadOk;
    out.store = std::move(m_st);
    return out;
}

Loader::Step Loader::readSection() {
    Token t;
    if (!nextToken(t)) return Step::Fail;
    if (t.code != 2 || t.type != ItemType::Text) return fail("section without a name"), Step::Fail;
    const std::string name = upperAscii(t.text);
    if (name == "HEADER") return readHeader();
    if (name == "TABLES") return readTables();
    if (name == "BLOCKS") return readBlocks();
    if (name == "ENTITIES") {
        // The sink is asked at the first ENTITIES section only. If it declines nothing is lost:
        // the records stay in the model list.
        if (!m_sinkAsked && !startSink()) return Step::Fail;
        const Step s = readEntities(&m_st->model, false);
        // Hands over the rest that did not fill a run. After a failure or an interrupt it is not
        // handed over.
        if (m_sinking && s == Step::Ok && !m_st->model.empty() && !sinkRun()) return Step::Fail;
        m_sinking = false;
        return s;
    }
    if (name == "OBJECTS") return readObjects();
    return skipSection();
}

Loader::Step Loader::skipSection() {
    Token t;
    for (;;) {
        if (!nextToken(t)) return Step::Fail;
        if (isToken(t, 0, "ENDSEC")) return Step::Ok;
        if (t.code == 0 && interrupted()) return Step::Stop;
    }
}

// Stores each header variable as a record of kind 0 named after it, with its values as items, and
// enters it in the header map.
Loader::Step Loader::readHeader() {
    Token t;
    uint32_t rec = 0;
    bool open = false;
    for (;;) {
        if (!nextToken(t)) return Step::Fail;
        if (t.code == 0) {
            // A variable has no end mark of its own, so its record is closed when the next
            // variable or the section's end appears.
            if (open) m_st->endRecord();
            if (t.text == "ENDSEC") return Step::Ok;
            return fail("a record inside the header"), Step::Fail;
        }
        if (t.code == 9) {
            if (open) m_st->endRecord();
            const std::string name = upperAscii(t.text);
            rec = m_st->beginRecord(0, name);
            open = true;
            m_st->header.emplace(name, rec); // the first of a name wins
            continue;
        }
        // Groups before the first variable name have no record to go into and are dropped, as are
        // comments.
        if (!open || t.code == 999) continue;
        switch (t.type) {
        case ItemType::Real: m_st->addReal(t.code, t.real); break;
        case ItemType::Int: m_st->addInt(t.code, t.integer); break;
        case ItemType::Handle: m_st->addHandle(t.code, uint64_t(t.integer)); break;
        case ItemType::Text: m_st->addText(t.code, text(t)); break;
        }
    }
}

// Ends at the next group 0, which it puts back for the caller's loop. It adds to the record the
// caller has begun and does not close it, so the caller calls endRecord(), for entities with the
// position in m_firstXdata.
bool Loader::readRecordItems(RecordMode mode, Store::Layout* layout) {
    Token t;
    bool inAppGroup = false;
    bool inXdata = false;
    bool layoutSubclass = false;
    int lastCode = -1;
    const bool items = mode == RecordMode::Entity || mode == RecordMode::Table;
    m_firstXdata = SIZE_MAX;
    for (;;) {
        // While a token is pending nothing may be taken from the pipe, or the groups would be read
        // out of order.
        const TokenPipe::Group* g = m_pending ? nullptr : m_pipe.take();
        // Codes below 100 leave out the groups with special handling further down (100, 102, 330,
        // 999 and 1001), so these numbers can be stored at once. Numbers in an application group
        // are not taken here, as they are to be dropped.
        if (g && items && g->code < 100 && (g->type == ItemType::Real || g->type == ItemType::Int) &&
            (inXdata || !inAppGroup)) {
            // A number group of a record, taken straight from the batch: as the groups below.
            if (m_st->itemTotal() >= kMaxItems) return fail("too many groups");
            if (g->type == ItemType::Real) m_st->addReal(g->code, g->real);
            else m_st->addInt(g->code, g->integer);
            // Kept up to date here as well, because the test for the owner group depends on the
            // last item stored.
            lastCode = g->code;
            continue;
        }
        if (g) m_pipe.toToken(*g, t);
        else if (!nextToken(t)) return false;
        if (t.code == 0) {
            m_tok = t;
            m_pending = true;
            return true;
        }
        if (mode == RecordMode::Skip) continue;
        if (mode == RecordMode::Layout) {
            // Groups 1, 71 and 330 count only behind the AcDbLayout marker: a LAYOUT object
            // carries plot settings before it, in which the same codes mean other things. The next
            // marker ends the range again.
            if (t.code == 100) layoutSubclass = t.text == "AcDbLayout";
            else if (t.code == 1 && layoutSubclass) layout->name = std::string(m_codec.toSjis(t.text, m_scratch));
            else if (t.code == 71 && layoutSubclass) layout->order = int(t.integer);
            else if (t.code == 330 && layoutSubclass) layout->blockRecord = uint64_t(t.integer);
            continue;
        }
        if (t.code == 999) continue;
        // Stays set to the record's end, since extended data comes last. From here on the filters
        // for subclass markers, application groups and the owner no longer apply.
        if (t.code >= 1000) inXdata = true;
        if (!inXdata) {
            if (t.code == 100) continue;
            if (t.code == 102) {
                // A text starting with a brace opens an application group; any other 102 closes
                // it. What lies between, such as reactor handles, is not stored.
                inAppGroup = !t.text.empty() && t.text.front() == '{';
                continue;
            }
            if (inAppGroup) continue;
            // The owner of an entity follows its handle; the lists already say it.
            if (mode == RecordMode::Entity && t.code == 330 && (lastCode == 5 || lastCode == -1)) continue;
        }
        if (m_st->itemTotal() >= kMaxItems) return fail("too many groups");
        // Taken before the item is added, so it is the position of the 1001 group itself. From
        // SIZE_MAX it can fall just once, which keeps the first one.
        if (t.code == 1001 && m_firstXdata > m_st->itemTotal()) m_firstXdata = m_st->itemTotal();
        // Group 5 of a DIMSTYLE record names the arrow block.
        const ItemType type = mode == RecordMode::Table && t.code == 5 && m_st->recordCount() != 0
                                  ? m_st->itemType(m_st->recordCount() - 1, t.code)
                                  : t.type;
        switch (type) {
        case ItemType::Real: m_st->addReal(t.code, t.real); break;
        case ItemType::Int: m_st->addInt(t.code, t.integer); break;
        case ItemType::Handle: m_st->addHandle(t.code, uint64_t(t.integer)); break;
        case ItemType::Text: m_st->addText(t.code, text(t)); break;
        }
        lastCode = t.code;
    }
}

// kind holds the table being read, from TABLE to ENDTAB. Zero stands for no table or an unknown
// one, whose records are passed over.
Loader::Step Loader::readTables() {
    Token t;
    int kind = 0;
    for (;;) {
        if (!nextToken(t)) return Step::Fail;
        if (t.code != 0) return fail("a group outside a record"), Step::Fail;
        if (interrupted()) return Step::Stop;
        if (t.text == "ENDSEC") return Step::Ok;
        if (t.text == "TABLE") {
            // The table's own groups: its name, then counts and handles.
            Token n;
            if (!nextToken(n)) return Step::Fail;
            kind = (n.code == 2 && n.type == ItemType::Text) ? tableKindOfName(n.text) : 0;
            if (n.code != 0 && !readRecordItems(RecordMode::Skip)) return Step::Fail;
            // A TABLE without groups of its own: the token just read already starts the next
            // record and must be put back. In the other case readRecordItems() has done that.
            if (n.code == 0) {
                m_tok = n;
                m_pending = true;
            }
            continue;
        }
        if (t.text == "ENDTAB") {
            if (!readRecordItems(RecordMode::Skip)) return Step::Fail;
            kind = 0;
            continue;
        }
        if (kind == 0) {
            if (!readRecordItems(RecordMode::Skip)) return Step::Fail;
            continue;
        }
        const uint32_t rec = m_st->beginRecord(kind, t.text);
        if (!readRecordItems(RecordMode::Table)) return Step::Fail;
        m_st->endRecord();
        // A record without a group 2 is still entered in its table, with an empty name.
        std::string_view name;
        if (auto it = m_st->first(rec, 2)) {
            if (auto s = m_st->texts().get(it->text)) name = *s;
        }
        m_st->addTableRecord(kind, rec, name);
    }
}

// Reads each BLOCK record and then its entities up to ENDBLK. A block is added to the store only
// when its ENDBLK was found.
Loader::Step Loader::readBlocks() {
    Token t;
    for (;;) {
        if (!nextToken(t)) return Step::Fail;
        if (t.code != 0) return fail("a group outside a record"), Step::Fail;
        if (t.text == "ENDSEC") return Step::Ok;
        if (t.text != "BLOCK") {
            // Stray records between blocks are passed over.
            if (!readRecordItems(RecordMode::Skip)) return Step::Fail;
            continue;
        }
        const uint32_t rec = m_st->beginRecord(kBlock, "BLOCK");
        // Read as a table record, not as an entity, because entity mode drops the owner handle in
        // group 330, which is needed below to tie the block to its layout.
        if (!readRecordItems(RecordMode::Table)) return Step::Fail;
        m_st->endRecord();
        Store::Block b;
        b.record = rec;
        if (auto n = m_st->first(rec, 2)) b.name = n->text;
        else if (auto n3 = m_st->first(rec, 3)) b.name = n3->text;
        if (auto h = m_st->first(rec, 330)) b.recordHandle = uint64_t(h->integer);
        // The BLOCK record is the first in the block's list, so the entities start at index 1;
        // selectLayout() relies on this.
        b.records.push_back(rec);
        const Step s = readEntities(&b.records, true);
        if (s != Step::Ok) return s;
        m_st->blocks.push_back(std::move(b));
    }
}

// A record left out of the list still stays in the store. Hatches are exploded, dropped or kept by
// hatchIgnoreMode; splines and light polylines may be turned into polylines.
void Loader::addEntity(uint32_t rec, std::vector<uint32_t>& list) {
    const int kind = m_st->info(rec).kind;
    if (kind == kHatch) {
        if (m_in.options.hatchIgnoreMode == 2) {
            const size_t before = list.size();
            // The allowance cannot fall below zero: explodeHatch() makes no more records than it
            // is given, so m_made stays within kMaxMadeRecords. Once that is used up, further
            // hatches give no records.
            explodeHatch(*m_st, rec, list, std::min(kMaxHatchRecords, kMaxMadeRecords - m_made), &m_hatchWork);
            m_made += list.size() - before;
            return;
        }
        if (m_in.options.hatchIgnoreMode == 1) return;
    } else if (kind == kSpline && m_in.options.splineDecomp == 1) {
        // If the conversion returns false the spline itself goes on the list at the end of this
        // method.
        if (splineToPolyline(*m_st, rec, list)) return;
    } else if (kind == kLwpolyline && m_targetFormat > 0 && m_targetFormat < kFmtAC1012) {
        lwpolylineToPolyline(*m_st, rec, list);
        return;
    }
    list.push_back(rec);
}

// Entities up to ENDSEC (ENTITIES) or ENDBLK (inside BLOCKS; the ENDBLK record is read and
// left out of the list).
Loader::Step Loader::readEntities(std::vector<uint32_t>* list, bool inBlocks) {
    // Entities often come in runs of one type, so the kind is looked up only when the type name
    // changes. An unknown type is stored too, with the kind kKindOther.
    Token t;
    for (;;) {
        if (!nextToken(t)) return Step::Fail;
        if (t.code != 0) return fail("a group outside a record"), Step::Fail;
        if (interrupted()) return Step::Stop;
        if (t.text == "ENDSEC") {
            if (inBlocks) return fail("block without ENDBLK"), Step::Fail;
            return Step::Ok;
        }
        if (inBlocks && t.text == "ENDBLK") {
            if (!readRecordItems(RecordMode::Skip)) return Step::Fail;
            return Step::Ok;
        }
        if (inBlocks && t.text == "BLOCK") return fail("block inside a block"), Step::Fail;
        if (t.text != m_lastType) {
            m_lastType = std::string(t.text);
            m_lastKind = kindOfType(t.text);
        }
        const uint32_t rec = m_st->beginRecord(m_lastKind, t.text);
        if (!readRecordItems(RecordMode::Entity)) return Step::Fail;
        // Tells the store where the extended data begins. Without a 1001 group m_firstXdata is
        // SIZE_MAX and the minimum gives the end of the record.
        m_st->endRecord(std::min(m_firstXdata, m_st->itemTotal()));
        addEntity(rec, *list);
        // A run ends after a record of the file that stands alone.
        if (m_sinking && !inBlocks && list->size() >= kSinkRun && list->back() == rec &&
            (m_lastKind == kLine || m_lastKind == kArc || m_lastKind == kCircle || m_lastKind == kPoint) &&
            !sinkRun())
            return Step::Fail;
    }
}

bool Loader::startSink() {
    // Set before the tests, so a section that turns the sink down also settles the matter for
    // later ENTITIES sections.
    m_sinkAsked = true;
    // True without m_sinking means the ordinary way, with the records collected in the store.
    // False is returned only when the sink's begin() refuses.
    if (!m_in.sink || m_pipe.binary() || !m_st->model.empty()) return true;
    // A selected layout takes its records after the whole file is read.
    if (m_in.options.spaceCnv == 2 && !m_in.layout.empty()) return true;
    // Later sections that would change the tables, blocks or model space the sink sees.
    if (m_pipe.sectionAhead({"HEADER", "TABLES", "BLOCKS", "ENTITIES"})) return true;
    // The sink has to see complete tables and header variables, so the missing ones are supplied
    // and the store is finished before begin().
    supplyImplied();
    m_st->finish();
    engine().loading = m_st.get();
    if (!m_in.sink->begin(m_tk.size())) {
        m_sinkStopped = true;
        return fail("the reader of the model space stopped");
    }
    m_sinking = true;
    // Taken after supplyImplied(), so that dropping a run leaves the tables, blocks and supplied
    // records in place.
    m_sinkMark = m_st->recordCount();
    return true;
}

bool Loader::sinkRun() {
    Store& st = *m_st;
    st.showModel();
    const bool ok = m_in.sink->records();
    // The list is emptied before the records go, since it holds their numbers, and the model is
    // shown again so that the store does not keep presenting the old run. This is done even when
    // the sink refused.
    st.model.clear();
    st.dropFrom(m_sinkMark);
    st.showModel();
    if (!ok) {
        m_sinkStopped = true;
        return fail("the reader of the model space stopped");
    }
    return true;
}

// LAYOUT objects are the only ones kept, as a name, an order and a block record handle; the others
// are passed over.
Loader::Step Loader::readObjects() {
    Token t;
    for (;;) {
        if (!nextToken(t)) return Step::Fail;
        if (t.code != 0) return fail("a group outside a record"), Step::Fail;
        if (interrupted()) return Step::Stop;
        if (t.text == "ENDSEC") return Step::Ok;
        if (t.text == "LAYOUT") {
            Store::Layout l;
            if (!readRecordItems(RecordMode::Layout, &l)) return Step::Fail;
            m_st->layouts.push_back(std::move(l));
        } else if (!readRecordItems(RecordMode::Skip)) {
            return Step::Fail;
        }
    }
}

// Adds the table records and header variables that a file may leave out but readers expect. It
// looks for each name first, so it can run twice and does not replace what the file defines.
void Loader::supplyImplied() {
    Store& st = *m_st;
    TextPool& tp = st.texts();
    // Names are compared in upper case, so a file's "Continuous" counts as CONTINUOUS.
    auto hasName = [&](int kind, std::string_view name) {
        return st.tableNames[size_t(kind)].count(upperAscii(name)) != 0;
    };
    auto real = [](int code, double v) { return Item{code, ItemType::Real, v, 0, 0}; };
    auto integer = [](int code, int64_t v) { return Item{code, ItemType::Int, 0.0, v, 0}; };
    auto text = [&tp](int code, std::string_view v) { return Item{code, ItemType::Text, 0.0, 0, tp.intern(v)}; };
    // A table record the file lacks, named by its group 2.
    auto supply = [&](int kind, std::string_view type, std::string_view name, std::initializer_list<Item> items) {
        if (hasName(kind, name)) return;
        const uint32_t r = st.beginRecord(kind, type);
        st.addItem(text(2, name));
        for (const Item& it : items) st.addItem(it);
        st.endRecord();
        st.addTableRecord(kind, r, name);
    };
    for (std::string_view lt : {"ByBlock", "ByLayer"})
        supply(kTabLtype, "LTYPE", lt, {integer(70, 0), text(3, ""), integer(72, 65), integer(73, 0), real(40, 0.0)});
    supply(kTabLtype, "LTYPE", "CONTINUOUS",
           {integer(70, 0), text(3, "Solid line"), integer(72, 65), integer(73, 0), real(40, 0.0)});
    supply(kTabLayer, "LAYER", "0", {integer(70, 0), integer(62, 7), text(6, "CONTINUOUS")});
    supply(kTabStyle, "STYLE", "STANDARD",
           {integer(70, 0), real(40, 0.0), real(41, 1.0), real(50, 0.0), integer(71, 0), real(42, 0.2),
            text(3, "txt"), text(4, "")});
    supply(kTabDimstyle, "DIMSTYLE", "STANDARD", {integer(70, 0)});
    // Block records of blocks that have none (files before AC1012).
    for (const Store::Block& b : st.blocks) {
        const auto name = tp.get(b.name);
        if (!name || name->empty() || hasName(kTabBlockRecord, *name)) continue;
        const uint32_t r = st.beginRecord(kTabBlockRecord, "BLOCK_RECORD");
        st.addText(2, b.name);
        st.endRecord();
        st.addTableRecord(kTabBlockRecord, r, *name);
    }
    auto headerText = [&](const char* var, int code, std::string_view value) {
        if (st.header.count(var)) return;
        const uint32_t r = st.beginRecord(0, var);
        st.addText(code, tp.intern(value));
        st.endRecord();
        st.header.emplace(var, r);
    };
    // Without $ACADVER the variable gets the version the load assumed, so the header agrees with
    // m_format.
    headerText("$ACADVER", 1, versionOfFormat(m_format));
    headerText("$DWGCODEPAGE", 3, m_in.options.dwgCodePage);
    headerText("$CLAYER", 8, "0");
    headerText("$CELTYPE", 6, "BYLAYER");
    headerText("$TEXTSTYLE", 7, "STANDARD");
    headerText("$DIMSTYLE", 2, "STANDARD");
}

// Decides which records make up the model space, and calls finish() once on every path. If no
// layout is wanted or none has the wanted name, the model list stays as it was read.
void Loader::selectLayout() {
    Store& st = *m_st;
    if (m_in.options.spaceCnv != 2 || m_in.layout.empty()) {
        st.finish();
        return;
    }
    const std::string want = upperAscii(m_in.layout);
    const Store::Layout* layout = nullptr;
    // The comparison ignores case. The search does not stop at a match, so the last of several
    // layouts with the same name is taken.
    for (const Store::Layout& l : st.layouts)
        if (upperAscii(l.name) == want) layout = &l;
    std::vector<uint32_t> list;
    if (layout) {
        const Store::Block* block = nullptr;
        for (const Store::Block& b : st.blocks)
            if (b.recordHandle != 0 && b.recordHandle == layout->blockRecord) block = &b;
        auto paperFlag = [&](uint32_t r) {
            const auto f = st.first(r, 67);
            return f && f->integer == 1;
        };
        // With spaceCombine the model space records come first and the layout's follow them;
        // otherwise the layout stands alone.
        if (m_in.options.spaceCombine > 0)
            for (uint32_t r : st.model)
                if (!paperFlag(r)) list.push_back(r);
        // Marks where the layout's records begin, so that only those are changed to model space
        // below.
        const size_t fromLayout = list.size();
        // More than one record means the block holds something besides its own BLOCK record. A
        // block with nothing else is taken as the active layout, whose entities are found by group
        // 67 in the model list.
        if (block && block->records.size() > 1) {
            list.insert(list.end(), block->records.begin() + 1, block->records.end());
        } else if (block) {
            // The active layout keeps its entities in ENTITIES, marked as paper space.
            for (uint32_t r : st.model)
                if (paperFlag(r)) list.push_back(r);
        }
        // The layout is converted into the model space: its records read as model space.
        for (size_t i = fromLayout; i < list.size(); ++i) st.toModelSpace(list[i]);
    }
    if (!layout) {
        st.finish();
        return;
    }
    // The list may be empty here, when the layout was found but has no block or no entities.
    st.finish(&list);
}

} // namespace

int kindOfType(std::string_view type) {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program. The match is exact, so a lower-case type name counts as unknown.
    static const std::unordered_map<std::string_view, int> kinds = {
        {"LINE", kLine},         {"POLYLINE", kPolyline},   {"VERTEX", kVertex},
        {"SEQEND", kSeqend},     {"ARC", kArc},             {"CIRCLE", kCircle},
        {"TEXT", kText},         {"POINT", kPoint},         {"TRACE", kTrace},
        {"SOLID", kSolid},       {"BLOCK", kBlock},         {"ENDBLK", kEndblk},
        {"DIMENSION", kDimension}, {"INSERT", kInsert},     {"ATTDEF", kAttdef},
        {"ATTRIB", kAttrib},     {"3DFACE", k3DFace},       {"VIEWPORT", kViewport},
        {"HATCH", kHatch},       {"ELLIPSE", kEllipse},     {"SPLINE", kSpline},
        {"MTEXT", kMtext},       {"LEADER", kLeader},       {"LWPOLYLINE", kLwpolyline},
    };
    const auto it = kinds.find(type);
    return it == kinds.end() ? kKindOther : it->second;
}

// Reads from the tokenizer up to the first record after the header variables, or just the
// section's name if it is another section. It does not rewind the tokenizer.
HeadInfo analyseStream(Tokenizer& tk) {
    HeadInfo out;
    Token t;
    // Comments may come first; then a section.
    Tokenizer::Next n;
    do {
        n = tk.next(t);
    } while (n == Tokenizer::Next::Token && t.code == 999);
    if (n != Tokenizer::Next::Token || !isToken(t, 0, "SECTION")) return out;
    n = tk.next(t);
    if (n != Tokenizer::Next::Token || t.code != 2 || t.type != ItemType::Text) return out;
    if (upperAscii(t.text) == "HEADER") {
        std::string var;
        for (;;) {
            n = tk.next(t);
            // Returns without a format, even if the version was already seen.
            if (n != Tokenizer::Next::Token) return out; // a header cut short
            if (t.code == 0) break;
            if (t.code == 9) {
                var = upperAscii(t.text);
            } else if (t.type == ItemType::Text) {
                // The first value wins, as for the header variables in readHeader(), and the group
                // code must fit the variable.
                if (var == "$ACADVER" && t.code == 1 && out.version.empty()) out.version = std::string(t.text);
                if (var == "$DWGCODEPAGE" && t.code == 3 && out.codePageName.empty())
                    out.codePageName = std::string(t.text);
            }
        }
    }
    // A file without $ACADVER, or one whose first section is not HEADER, is taken as AC1009.
    if (out.version.empty()) {
        out.format = kFmtAC1009;
        return out;
    }
    std::string_view v = out.version;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    out.format = formatFromVersion(upperAscii(v));
    return out;
}

LoadOutput loadStream(Tokenizer& tk, const HeadInfo& head, const LoadInput& in) {
    Loader loader(tk, head, in);
    return loader.run();
}

} // namespace morrit
