#include "db/draw/sel_prints.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/geo_stamp.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/ppp_tbl.h"

#include <QImage>

#include <algorithm>
#include <typeinfo>

namespace zldraw {

bool SelPrints::plainKind(CZlEnt* e) {
    if (!e || e->ckIsCLine() || (e->m_pPppTbl && e->m_pPppTbl->ckGetCn() > 0)) return false;
    const std::type_info& t = typeid(*e);
    return t == typeid(CZlLine) || t == typeid(CZlCirc) || t == typeid(CZlArc) || t == typeid(CZlOval) ||
           t == typeid(CZlEarc) || t == typeid(CZlPoint);
}

void SelPrints::invalidate() {
    m_valid = false;
    m_recording = false;
    m_list.clear();
    m_n = 0;
    unanchor();
    m_posObj.clear();
    m_pos.clear();
    m_index.clear();
    m_indexed = false;
    m_touchedAside.clear();
    m_overMembers = false;
    m_appending = false;
    m_settled = m_live = 0;
    m_grp = nullptr;
    m_cur = nullptr;
    m_depth = 0;
}

void SelPrints::beginRender(int w, int h, const QRect& inner, bool whole) {
    m_recording = false;
    if (w != m_w || h != m_h) invalidate();
    if (whole) {
        invalidate();
    } else {
        // A part rendered over a picture whose members are not known tells nothing of the rest.
        if (!m_valid) return;
        // Members touched before this render are forgotten (those it draws are recorded afresh).
        forgetTouched();
        if (!m_valid) return;
    }
    m_w = w;
    m_h = h;
    m_whole = whole;
    m_inner = inner;
    m_top = false;
    m_depth = 0;
    m_cur = nullptr;
    m_settled = m_n;
    ++m_render;
    m_entsThisRender = false;
    m_recording = w > 0 && h > 0;
    m_valid = m_recording;
}

size_t SelPrints::bytes() const {
    return m_cap * sizeof(uint16_t) + m_list.capacity() * sizeof(Ent) + m_pos.capacity() * sizeof(int32_t) +
           m_posObj.capacity() * sizeof(void*) + m_index.size() * (sizeof(void*) + sizeof(int32_t) + 16) +
           m_touchedAside.capacity() * sizeof(void*);
}

void SelPrints::farPixel(int x, int y) {
    if (!m_anchored) {
        m_anchored = true;
        m_ax = x;
        m_ay = y;
        m_anchor = uint32_t(y) * uint32_t(m_w) + uint32_t(x);
        m_px[m_n++] = uint16_t(128 | (128 << 8));
        return;
    }
    if (!m_wide) {
        // The pixels kept so far (since the last member) as offsets, from the last one down.
        const size_t from = m_settled, c = m_n - from;
        while (from + 2 * c + 2 > m_cap) grow();
        for (size_t j = c; j-- > 0;) {
            const uint16_t u = m_px[from + j];
            const uint32_t off = uint32_t(m_ay + int(u >> 8) - 128) * uint32_t(m_w) + uint32_t(m_ax + int(u & 0xFF) - 128);
            m_px[from + 2 * j] = uint16_t(off & 0xFFFF);
            m_px[from + 2 * j + 1] = uint16_t(off >> 16);
        }
        m_n = from + 2 * c;
        m_wide = true;
        m_ax = m_ay = kFar;
    }
    const uint32_t off = uint32_t(y) * uint32_t(m_w) + uint32_t(x);
    m_px[m_n++] = uint16_t(off & 0xFFFF);
    m_px[m_n++] = uint16_t(off >> 16);
}

void SelPrints::grow() {
    // Left uninitialised: only what is written is read.
    // By half again: the room follows what a render needs without doubling past it.
    const size_t cap = std::max<size_t>(size_t(1) << 21, m_cap + m_cap / 2);
    std::unique_ptr<uint16_t[]> px(new uint16_t[cap]);
    if (m_n) std::copy(m_px.get(), m_px.get() + m_n, px.get());
    m_px = std::move(px);
    m_cap = cap;
}

void SelPrints::dropLoose() {
    // Pixels outside any member: beneath the selected members they change nothing; on top
    // of them they would be painted over.
    if (m_n == m_settled && !m_anchored) return;
    if (m_entsThisRender) m_overMembers = true;
    m_n = m_settled;
    unanchor();
    if (m_top) m_valid = false;
}

void SelPrints::other() {
    if (!m_recording) return;
    if (m_depth > 0)
        m_curFlags &= uint8_t(~kPlain);
    else if (m_top)
        m_valid = false;
    else if (m_entsThisRender)
        m_overMembers = true;
}

bool SelPrints::beginAppend(CZlEntGrp& grp, int first, int w, int h) {
    const int n = grp.ckGetEntCn();
    bool keep = m_valid && !m_recording && &grp == m_grp && w == m_w && h == m_h && !m_overMembers && first >= 0 &&
                first < n && grp.ckGetSelCn() == 0;
    for (int i = first; keep && i < n; ++i) keep = plainKind(grp.ckGetEntAt(i));
    for (size_t k = 0; keep && k < m_list.size(); ++k)
        keep = ((m_list[k].flags & kPlain) || m_list[k].count == 0) && !(m_list[k].flags & kSel);
    if (keep) forgetTouched();
    if (!keep || !m_valid) {
        invalidate();
        return false;
    }
    m_whole = false;
    m_inner = QRect();
    m_top = false;
    m_depth = 0;
    m_cur = nullptr;
    m_settled = m_n;
    ++m_render;
    m_entsThisRender = false;
    m_appendFirst = first;
    m_recording = m_appending = true;
    return true;
}

void SelPrints::endAppend() {
    if (!m_recording || !m_appending) return;
    dropLoose();
    m_recording = m_appending = false;
    m_depth = 0;
    if (!m_valid) {
        invalidate();
        return;
    }
    // The members drawn now are known from here, with the pixels they set over the whole
    // picture; those of them not drawn set none.
    for (int i = m_appendFirst; i < m_grp->ckGetEntCn(); ++i) {
        const CKObjZil* obj = m_grp->ckGetEntAt(i);
        const auto it = std::lower_bound(m_touchedAside.begin(), m_touchedAside.end(), obj);
        if (it != m_touchedAside.end() && *it == obj) m_touchedAside.erase(it);
    }
    m_forgetPos = false;
    m_stamp = zlgeo::geoStamp();
}

void SelPrints::beginEnt(CZlEntGrp* grp, CZlEnt* e, int index, bool selected) {
    if (!m_recording) return;
    if (m_depth++ > 0) return;
    dropLoose();
    // One group is shown: a second one drawn at the top level is not followed.
    if (!m_grp) {
        m_grp = grp;
        // A whole render records about every member once: room for that many (the list is
        // empty here).
        const size_t members = size_t(std::max(0, grp ? grp->ckGetEntCn() : 0));
        if (m_whole && m_list.empty() && (m_list.capacity() < members || m_list.capacity() > members + members / 4)) {
            std::vector<Ent> fresh;
            fresh.reserve(members + members / 16);
            m_list.swap(fresh);
        }
    } else if (m_grp != grp) {
        m_valid = false;
    }
    m_cur = e;
    m_curIndex = index;
    m_curFlags = uint8_t((selected ? kSel : 0) | (plainKind(e) ? kPlain : 0));
    m_curStart = m_n;
    unanchor();
    m_x0 = m_w;
    m_y0 = m_h;
    m_x1 = m_y1 = -1;
}

void SelPrints::endEnt(bool refused) {
    if (!m_recording || m_depth == 0) return;
    if (--m_depth > 0) return;
    const size_t n = m_n - m_curStart;
    uint8_t flags = m_curFlags;
    if (refused) flags = uint8_t(flags & ~kPlain);
    // Anything of a member drawn on top of the selected figures other than a selected figure.
    if (m_top && (!(flags & kPlain) || !(flags & kSel)) && n > 0) m_valid = false;
    int32_t k = -1;
    if (!m_whole) {
        // Where it was last seen, else through the lookup by member.
        const size_t at = size_t(m_curIndex);
        if (m_curIndex >= 0 && at < m_pos.size() && m_posObj[at] == m_cur && m_pos[at] >= 0)
            k = m_pos[at];
        else
            k = find(m_cur);
    }
    if (k < 0) {
        k = int32_t(m_list.size());
        m_list.emplace_back();
        if (m_indexed) m_index[m_cur] = k;
        // A position seen without an entry may hold this member again later.
        if (!m_whole) m_forgetPos = true;
    } else {
        m_live -= m_list[size_t(k)].count; // drawn again: the last counts
    }
    if (m_wide) flags |= kWide;
    Ent& ent = m_list[size_t(k)];
    ent.obj = m_cur;
    ent.start = uint32_t(m_curStart);
    ent.count = uint32_t(n);
    ent.anchor = m_anchor;
    ent.render = m_render;
    ent.flags = flags;
    // What a member that is no plain figure drew is not known pixel by pixel: anywhere.
    if (!(flags & kPlain))
        ent.box = QRect(0, 0, m_w, m_h);
    else
        ent.box = n > 0 ? QRect(QPoint(m_x0, m_y0), QPoint(m_x1, m_y1)) : QRect();
    if (m_curIndex >= 0) {
        if (size_t(m_curIndex) >= m_pos.size()) {
            m_pos.resize(size_t(m_curIndex) + 1, -1);
            m_posObj.resize(size_t(m_curIndex) + 1, nullptr);
        }
        m_pos[size_t(m_curIndex)] = k;
        m_posObj[size_t(m_curIndex)] = m_cur;
    }
    m_live += n;
    m_settled = m_n;
    m_entsThisRender = true;
    m_cur = nullptr;
    unanchor();
}

int32_t SelPrints::find(const CKObjZil* obj) {
    if (!m_indexed) {
        m_index.reserve(m_list.size());
        for (size_t i = 0; i < m_list.size(); ++i)
            m_index[m_list[i].obj] = int32_t(i);
        m_indexed = true;
    }
    const auto it = m_index.find(obj);
    return it == m_index.end() ? -1 : it->second;
}

void SelPrints::forgetTouched() {
    if (!m_valid) return;
    const unsigned long long now = zlgeo::geoStamp();
    if (now == m_stamp) return;
    std::vector<const CKObjZil*> touched;
    if (!zlgeo::geoTouchedSince(m_stamp, touched)) {
        invalidate();
        return;
    }
    for (const CKObjZil* o : touched) {
        const int32_t k = find(o);
        if (k >= 0)
            m_list[size_t(k)].flags |= kUnknown;
        else
            m_touchedAside.push_back(o);
    }
    std::sort(m_touchedAside.begin(), m_touchedAside.end());
    m_touchedAside.erase(std::unique(m_touchedAside.begin(), m_touchedAside.end()), m_touchedAside.end());
    // Too many to look through: nothing is trusted until the next whole render.
    if (m_touchedAside.size() > (size_t(1) << 16)) {
        invalidate();
        return;
    }
    m_stamp = now;
}

void SelPrints::endRender() {
    if (!m_recording) return;
    dropLoose();
    m_recording = false;
    m_depth = 0;
    if (!m_valid) {
        invalidate();
        return;
    }
    if (m_whole) {
        // Every member of the group is known: those not drawn have no pixels.
        if (m_grp) {
            const size_t n = size_t(std::max(0, m_grp->ckGetEntCn()));
            m_pos.resize(n, -1);
            m_posObj.resize(n, nullptr);
            for (size_t i = 0; i < n; ++i) {
                const CKObjZil* e = m_grp->ckGetEntAt(int(i));
                if (m_posObj[i] != e) {
                    m_posObj[i] = e;
                    m_pos[i] = -1;
                }
            }
        }
    } else {
        // What this render no longer drew where it drew: those members are not known any more.
        for (Ent& ent : m_list)
            if (ent.render != m_render && ent.box.intersects(m_inner)) ent.flags |= kUnknown;
        if (m_forgetPos) std::fill(m_posObj.begin(), m_posObj.end(), nullptr);
        m_forgetPos = false;
    }
    // What the render itself touched (extents worked out) it drew as it found it.
    m_stamp = zlgeo::geoStamp();
    // Pixels of members drawn again since pile up behind; room far beyond the pixels kept is
    // given back.
    const size_t slack = m_live / 2 + (size_t(1) << 20);
    if (m_n > m_live + slack || m_cap > m_n + 2 * slack) compact();
}

void SelPrints::compact() {
    // Into a buffer with a quarter more room than they take: the pixels of the entries in
    // their order.
    const size_t cap = m_live + m_live / 4 + (size_t(1) << 20);
    std::unique_ptr<uint16_t[]> px(new uint16_t[cap]);
    size_t n = 0;
    for (Ent& ent : m_list) {
        std::copy(m_px.get() + ent.start, m_px.get() + ent.start + ent.count, px.get() + n);
        ent.start = uint32_t(n);
        n += ent.count;
    }
    m_px = std::move(px);
    m_cap = cap;
    m_n = m_settled = n;
}

bool SelPrints::grownInArea(const QRect& area, std::vector<int32_t>& grown) const {
    // Every entry must be known (one forgotten may belong to a member gone since) and no
    // member out of the record may have come into view.
    if (!m_touchedAside.empty()) return false;
    // The members' flags are read ahead of the walk: the members lie all over the memory.
    constexpr size_t kAhead = 16;
    const int ax0 = area.left(), ax1 = area.right(), ay0 = area.top(), ay1 = area.bottom();
    const bool some = !area.isEmpty();
    const auto meets = [&](const QRect& b) {
        return some && !b.isEmpty() && b.left() <= ax1 && ax0 <= b.right() && b.top() <= ay1 && ay0 <= b.bottom();
    };
    for (size_t k = 0; k < m_list.size(); ++k) {
        const Ent& ent = m_list[k];
        if (ent.flags & kUnknown) {
            grown.clear();
            return false;
        }
        if (k + kAhead < m_list.size() && meets(m_list[k + kAhead].box))
            __builtin_prefetch(&static_cast<const CZlEnt*>(m_list[k + kAhead].obj)->m_wFlag);
        if (!meets(ent.box)) continue;
        // The entry is known, so its member is alive (as ckIsSelected).
        const bool now = (static_cast<const CZlEnt*>(ent.obj)->m_wFlag & _CZlEntAttr::SELECTED) != 0;
        if (now == ((ent.flags & kSel) != 0)) continue;
        if (!now || !(ent.flags & kPlain)) {
            grown.clear();
            grown.push_back(-1);
            return true;
        }
        grown.push_back(int32_t(k));
    }
    return true;
}

namespace {
const SelPrints::GrowthNote* g_growthNote = nullptr;
} // namespace

SelPrints::GrowthNote::GrowthNote(const CZlEntGrp& grp, const std::vector<int>& grown)
    : m_grp(&grp), m_grown(&grown), m_outer(g_growthNote) {
    g_growthNote = this;
}

SelPrints::GrowthNote::~GrowthNote() { g_growthNote = m_outer; }

const std::vector<int>* SelPrints::GrowthNote::of(const CZlEntGrp& grp) {
    return g_growthNote && g_growthNote->m_grp == &grp ? g_growthNote->m_grown : nullptr;
}

SelPrints::ListAnswer SelPrints::grownOfList(CZlEntGrp& grp, const std::vector<int>& list,
                                             std::vector<int32_t>& grown) {
    const int n = grp.ckGetEntCn();
    if (size_t(n) > m_pos.size()) {
        m_pos.resize(size_t(n), -1);
        m_posObj.resize(size_t(n), nullptr);
    }
    grown.reserve(list.size());
    for (const int i : list) {
        CZlEnt* e = i >= 0 && i < n ? grp.ckGetEntAt(i) : nullptr;
        if (!e) return kRender;
        const CKObjZil* obj = e;
        if (m_posObj[size_t(i)] != obj) {
            // The lookup by member is not made for this: the entries are looked at instead.
            if (!m_indexed) return kUntold;
            m_posObj[size_t(i)] = obj;
            m_pos[size_t(i)] = find(obj);
        }
        const int32_t k = m_pos[size_t(i)];
        // Not drawn on the picture (none came into view behind its back).
        if (k < 0) continue;
        const Ent& ent = m_list[size_t(k)];
        const bool now = (e->m_wFlag & _CZlEntAttr::SELECTED) != 0; // as ckIsSelected
        if (now == ((ent.flags & kSel) != 0)) continue;
        if (!now || (ent.flags & (kPlain | kUnknown)) != kPlain) return kRender;
        grown.push_back(k);
    }
    return kPaint;
}

bool SelPrints::paintGrowth(CZlEntGrp& grp, QImage& picture, QRgb rgb, QRect& changed, const QRect* area,
                            const std::vector<int>* listed) {
    changed = QRect();
    if (!m_valid || m_recording || &grp != m_grp || picture.width() != m_w || picture.height() != m_h ||
        picture.format() != QImage::Format_RGB32)
        return false;
    forgetTouched();
    if (!m_valid) return false;
    std::vector<int32_t> grown;
    // The members told: only theirs are looked at (a member out of the record that may have
    // come into view is looked for through the group instead).
    if (listed && m_touchedAside.empty()) {
        const ListAnswer a = grownOfList(grp, *listed, grown);
        if (a == kRender) return false;
        if (a == kPaint) return paintEntries(grown, picture, rgb, changed);
        grown.clear();
    }
    // Where the caller tells what changed, only the entries drawn there are looked at.
    if (area && grownInArea(*area & QRect(0, 0, m_w, m_h), grown)) {
        if (!grown.empty() && grown.front() < 0) return false;
        return paintEntries(grown, picture, rgb, changed);
    }
    grown.clear();
    const int n = grp.ckGetEntCn();
    grown.reserve(size_t(std::max(0, n)));
    if (size_t(n) > m_pos.size()) {
        m_pos.resize(size_t(n), -1);
        m_posObj.resize(size_t(n), nullptr);
    }
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e) continue;
        const CKObjZil* obj = e;
        // The member last seen at this position, or found by the lookup.
        if (m_posObj[size_t(i)] != obj) {
            m_posObj[size_t(i)] = obj;
            m_pos[size_t(i)] = find(obj);
        }
        const int32_t k = m_pos[size_t(i)];
        if (k < 0) {
            // Not drawn on the picture, unless it moved since.
            if (!m_touchedAside.empty() && (e->m_wFlag & _CZlEntAttr::SELECTED) &&
                std::binary_search(m_touchedAside.begin(), m_touchedAside.end(), obj))
                return false;
            continue;
        }
        const Ent& ent = m_list[size_t(k)];
        const bool now = (e->m_wFlag & _CZlEntAttr::SELECTED) != 0; // as ckIsSelected
        if (now == ((ent.flags & kSel) != 0)) continue;
        if (!now || (ent.flags & (kPlain | kUnknown)) != kPlain) return false;
        grown.push_back(k);
    }
    return paintEntries(grown, picture, rgb, changed);
}

bool SelPrints::paintEntries(const std::vector<int32_t>& grown, QImage& picture, QRgb rgb, QRect& changed) {
    uchar* bits = picture.bits();
    const qsizetype pitch = picture.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto* const base = reinterpret_cast<QRgb*>(bits);
    int x0 = m_w, y0 = m_h, x1 = -1, y1 = -1;
    for (const int32_t k : grown) {
        Ent& ent = m_list[size_t(k)];
        const uint16_t* p = m_px.get() + ent.start;
        const uint16_t* end = p + ent.count;
        if (!(ent.flags & kWide)) {
            // Steps from the first pixel, each offset by 128.
            const qsizetype at = (qsizetype(ent.anchor / uint32_t(m_w)) - 128) * pitch +
                                 qsizetype(ent.anchor % uint32_t(m_w)) - 128;
            // Millions of pixels for a large window: unrolled, the loop's own steps weigh less.
#pragma GCC unroll 4
            for (; p != end; ++p)
                base[at + qsizetype(*p >> 8) * pitch + qsizetype(*p & 0xFF)] = rgb;
        } else {
            for (; p + 1 < end; p += 2) {
                const uint32_t off = uint32_t(p[0]) | (uint32_t(p[1]) << 16);
                base[qsizetype(off / uint32_t(m_w)) * pitch + qsizetype(off % uint32_t(m_w))] = rgb;
            }
        }
        ent.flags |= kSel;
        if (ent.count == 0) continue;
        x0 = std::min(x0, ent.box.left());
        y0 = std::min(y0, ent.box.top());
        x1 = std::max(x1, ent.box.right());
        y1 = std::max(y1, ent.box.bottom());
    }
    if (x1 >= 0) changed = QRect(QPoint(x0, y0), QPoint(x1, y1));
    return true;
}

} // namespace zldraw
