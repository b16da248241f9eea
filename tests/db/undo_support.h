#pragma once
// Helpers of the undo tests: drawings of mixed entities at any scale, snapshots that compare
// a drawing exactly, scratch files that fail on purpose or hold far offsets, and the table of
// edits the random undo test draws from (other edit families add rows with UndoEditRow).

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/edit/undo/cmd_tree.h"
#include "platform/file.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tvtest {

inline double coordAt(std::mt19937& g, double s) { return std::uniform_real_distribution<double>(-s, s)(g); }

// A line from (x0, y0) to (x1, y1) on layer 1.
inline CZlLine* line(double x0, double y0, double x1, double y1) {
    auto* l = new CZlLine();
    l->vs() = {x0, y0};
    l->ve() = {x1, y1};
    l->m_wLayer = 1;
    return l;
}

// Random attributes: layer, colours, pens, line type, groups, construction line and markup
// now and then, a property list now and then. Blanked is a display state that entity
// records never keep, so it is left out.
inline void randomAttr(std::mt19937& g, CZlEnt& e) {
    e.m_wFlag = 0;
    if (g() % 5 == 0) e.m_wFlag |= _CZlEntAttr::CLINE;
    if (g() % 7 == 0) e.m_wFlag |= _CZlEntAttr::MARKUP;
    e.m_wLayer = WORD(1 + g() % 255);
    e.m_mcColor1.setIndex(int(1 + g() % 8));
    e.m_mcColor2.setIndex(int(1 + g() % 8));
    e.m_byPen1 = BYTE(1 + g() % 8);
    e.m_byPen2 = BYTE(1 + g() % 8);
    e.m_byLType = BYTE(g() % 4);
    e.m_wGroup = WORD(g() % 1024);
    if (g() % 4 == 0) {
        e.m_pProp = std::make_unique<CZlProp>();
        ZlPropItem it{};
        const std::u16string name = u"k" + std::u16string(1, char16_t(u'a' + g() % 26));
        std::copy(name.begin(), name.end(), it.m_szName);
        it.m_szValue[0] = char16_t(u'0' + g() % 10);
        e.m_pProp->ckExInc(it, 0);
    }
}

// A random line, circle, arc, oval, elliptic arc, point or hole around the origin at the
// scale; now and then degenerate (zero length, coincident ends, zero radius) or placed on
// another entity's spot (at).
inline CZlEnt* randomEnt(std::mt19937& g, double s, const tagDVT2D* at = nullptr) {
    auto p = [&] { return at ? *at : tagDVT2D{coordAt(g, s), coordAt(g, s)}; };
    const bool degenerate = g() % 6 == 0;
    const double r = degenerate ? 0.0 : std::abs(coordAt(g, s)) + s * 1e-6;
    CZlEnt* e = nullptr;
    switch (g() % 7) {
    case 0: {
        auto* l = new CZlLine();
        l->vs() = p();
        l->ve() = degenerate ? l->vs() : tagDVT2D{coordAt(g, s), coordAt(g, s)};
        e = l;
        break;
    }
    case 1: {
        auto* c = new CZlCirc();
        c->vc = p();
        c->r = r;
        e = c;
        break;
    }
    case 2: {
        auto* a = new CZlArc();
        a->vc() = p();
        a->r = r;
        a->vs() = {a->vc().x + r, a->vc().y};
        a->ve() = degenerate ? a->vs() : tagDVT2D{a->vc().x, a->vc().y + r};
        a->dir = 1;
        e = a;
        break;
    }
    case 3: {
        auto* o = new CZlOval();
        o->vc = p();
        o->a = r;
        o->b = r * 0.5;
        o->angle = coordAt(g, 3.0);
        e = o;
        break;
    }
    case 4: {
        auto* a = new CZlEarc();
        a->vc() = p();
        a->a = r;
        a->b = r * 0.25;
        a->angle = coordAt(g, 3.0);
        // Ends on the ellipse: the ends of the two axes, turned with it.
        const double c = std::cos(a->angle), sn = std::sin(a->angle);
        a->vs() = {a->vc().x + r * c, a->vc().y + r * sn};
        a->ve() = {a->vc().x - r * 0.25 * sn, a->vc().y + r * 0.25 * c};
        a->dir = 1;
        e = a;
        break;
    }
    case 5:
        e = new CZlPoint(p(), BYTE(g() % 4));
        break;
    default: {
        auto* h = new CZlHole();
        h->vc = p();
        h->r = r;
        h->m_dAngle = std::abs(coordAt(g, 3.0));
        e = h;
        break;
    }
    }
    randomAttr(g, *e);
    return e;
}

// Adds n random entities without undo (identifiers from the drawing).
inline void fillMixed(CZlEntGrp* grp, std::mt19937& g, int n, double s) {
    for (int i = 0; i < n; ++i) {
        CZlEnt* last = grp->ckGetEntAtLast();
        tagDVT2D spot{0, 0};
        int count = 0;
        // Every fifth entity sits on the spot of the one before (coincident figures).
        if (last && i % 5 == 4) {
            if (tagDVT2D* v = last->ckGetKnotVt(&count); v && count > 0) spot = v[0];
        }
        grp->ckInc(randomEnt(g, s, count > 0 ? &spot : nullptr), 1, 0, nullptr);
    }
}

// The entity's record of the scratch file (type code and revision-20 record), written with
// the selection flag cleared.
inline QByteArray recordBytes(CZlEnt* e) {
    plat::CMemFile f;
    const WORD flag = e->m_wFlag;
    e->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    e->ckSaveZil(&f, 20);
    e->m_wFlag = flag;
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

// A drawing's group as the tests compare it: every entity's record in order (identifiers,
// attributes, properties, geometry), and the selection flags apart.
struct GroupState {
    std::vector<QByteArray> records;
    std::vector<int> selected;
    bool operator==(const GroupState& o) const { return records == o.records && selected == o.selected; }
};

inline GroupState stateOf(CZlEntGrp* grp) {
    GroupState s;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        s.records.push_back(recordBytes(grp->ckGetEntAt(i)));
        if (grp->ckGetEntAt(i)->ckIsSelected()) s.selected.push_back(i);
    }
    return s;
}

// The first entity where two states differ, for messages.
inline std::string firstDifference(const GroupState& a, const GroupState& b) {
    if (a.records.size() != b.records.size())
        return "counts " + std::to_string(a.records.size()) + " and " + std::to_string(b.records.size());
    for (size_t i = 0; i < a.records.size(); ++i)
        if (a.records[i] != b.records[i]) return "entity " + std::to_string(i);
    return a.selected == b.selected ? "none" : "selection";
}

// The group's counters and selection record agree with its entities.
inline std::string consistencyFault(CZlEntGrp* grp) {
    int clines = 0;
    std::vector<int> flagged;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        if (!e) return "null entity " + std::to_string(i);
        if (e->ckIsCLine()) ++clines;
        if (e->ckIsSelected()) flagged.push_back(i);
    }
    if (clines != grp->ckGetCLineCn()) return "construction-line counter";
    std::vector<int> listed;
    for (int i = 0; i < grp->ckGetSelCn(); ++i) listed.push_back(grp->ckGetSelAt(i));
    std::sort(listed.begin(), listed.end());
    if (listed != flagged) return "selection record";
    for (int32_t t : grp->theTouchAr())
        if (t < 0 || t >= grp->ckGetEntCn()) return "touch entry " + std::to_string(t);
    return {};
}

// A scratch file in memory that fails on purpose: writes beyond a budget of bytes (-1: no
// limit) raise the disk-full exception, reads fail with failReads.
class FailingFile : public plat::CMemFile {
public:
    void Write(const void* buffer, UINT count) override {
        if (writeBudget >= 0) {
            if (int64_t(count) > writeBudget) {
                writeBudget = 0;
                throw plat::CFileException(plat::CFileException::diskFull);
            }
            writeBudget -= count;
        }
        plat::CMemFile::Write(buffer, count);
    }
    UINT Read(void* buffer, UINT count) override {
        if (failReads) throw plat::CFileException(plat::CFileException::hardIO);
        return plat::CMemFile::Read(buffer, count);
    }
    int64_t writeBudget = -1;
    bool failReads = false;
};

// A scratch file whose bytes live in chunks at any offset (far beyond 4 GiB) without taking
// that much room.
class SparseFile : public plat::CFile {
public:
    bool Open(const QString&, UINT, plat::CFileException* = nullptr) override { return true; }
    void Close() override {}
    void Abort() override {}
    UINT Read(void* buffer, UINT count) override {
        auto* out = static_cast<BYTE*>(buffer);
        UINT n = 0;
        for (; n < count && m_pos < m_len; ++n, ++m_pos) {
            const auto it = m_bytes.find(m_pos);
            out[n] = it == m_bytes.end() ? 0 : it->second;
        }
        return n;
    }
    void Write(const void* buffer, UINT count) override {
        const auto* in = static_cast<const BYTE*>(buffer);
        for (UINT n = 0; n < count; ++n) m_bytes[m_pos++] = in[n];
        m_len = std::max(m_len, m_pos);
    }
    uint64_t Seek(int64_t offset, UINT from) override {
        const int64_t base = from == current ? int64_t(m_pos) : from == end ? int64_t(m_len) : 0;
        if (base + offset < 0) throw plat::CFileException(plat::CFileException::badSeek);
        m_pos = uint64_t(base + offset);
        return m_pos;
    }
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_len; }
    void SetLength(uint64_t n) override { m_len = n; }
    void Flush() override {}

private:
    std::map<uint64_t, BYTE> m_bytes;
    uint64_t m_pos = 0, m_len = 0;
};

// One edit the random undo test can make on the edited group of a drawing: it picks its
// arguments from the generator at the scale and returns whether it recorded a step (when
// it did not, the drawing must be unchanged).
struct UndoEditCase {
    const char* name;
    std::function<bool(CZlBase& db, std::mt19937& g, double scale)> edit;
};

// Edits added by other test files (a static UndoEditRow in their source).
inline std::vector<UndoEditCase>& extraUndoEdits() {
    static std::vector<UndoEditCase> rows;
    return rows;
}
struct UndoEditRow {
    explicit UndoEditRow(UndoEditCase row) { extraUndoEdits().push_back(std::move(row)); }
};

// A random index list of the group: k distinct indexes ascending (fewer when the group is
// small).
inline CKIntAr randomList(std::mt19937& g, int count, int k) {
    std::vector<int> all;
    for (int i = 0; i < count; ++i) all.push_back(i);
    std::shuffle(all.begin(), all.end(), g);
    all.resize(size_t(std::min(k, count)));
    std::sort(all.begin(), all.end());
    CKIntAr out;
    out.kCopy(int(all.size()), all.data());
    return out;
}

} // namespace tvtest
