#pragma once
// The pixels each plain figure (line, circle, arc, oval, elliptic arc, point) set in a view's
// picture, kept beside the picture so that a selection that only grows is shown by painting
// the pixels of the newly selected figures in the selection colour instead of rendering the
// picture again (selected figures are drawn over everything else, in one colour).
//
// A render of the picture records: the surface calls beginEnt/endEnt around each member it
// draws, the image surface hands over every pixel it sets for it (the whole footprint on the
// picture, also past the render's clip) and reports anything it draws another way. A render of
// the whole picture starts afresh; a render of a part replaces what it drew and forgets the
// members it no longer drew there. Members whose geometry moved since (the geometry stamp's
// journal) are forgotten too; a member that is forgotten, drawn another way or refused by its
// attributes makes the selection fall back to a render.

#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CKObjZil;
class CZlEnt;
class CZlEntGrp;
class QImage;

namespace zldraw {

class SelPrints {
public:
    // ---- recording, during a render of the picture ----
    // A render of the area inner (device pixels) of a w x h picture showing grp; whole: it
    // covers the whole picture.
    void beginRender(int w, int h, const QRect& inner, bool whole);
    void endRender();
    bool recording() const { return m_recording; }
    // Whether e is a plain figure (only those are painted).
    static bool plainKind(CZlEnt* e);
    // A member of the group drawn (selected: in the selection colour), at index in the group's
    // array (-1: not drawn from it); nested members (of blocks and symbols) belong to the
    // outer one.
    void beginEnt(CZlEntGrp* grp, CZlEnt* e, int index, bool selected);
    // refused: its attributes let nothing be drawn.
    void endEnt(bool refused);
    // From here on the selected members of the group are drawn (everything after lies on top).
    void topPhase() {
        if (m_depth == 0) m_top = true;
    }
    // Something drawn other than pixel by pixel.
    void other();
    // A pixel set (x, y inside the picture). A member's pixels are kept as two bytes each,
    // their steps from its first one, while they stay within 127 of it; four otherwise.
    void pixel(int x, int y) {
        if (m_n + 2 > m_cap) grow();
        const int dx = x - m_ax, dy = y - m_ay;
        if (uint32_t(dx + 128) < 256u && uint32_t(dy + 128) < 256u)
            m_px[m_n++] = uint16_t(uint32_t(dx + 128) | (uint32_t(dy + 128) << 8));
        else
            farPixel(x, y);
        m_x0 = std::min(m_x0, x);
        m_x1 = std::max(m_x1, x);
        m_y0 = std::min(m_y0, y);
        m_y1 = std::max(m_y1, y);
    }

    // Bytes the record holds (for tests and benchmarks).
    size_t bytes() const;

    // ---- members drawn over the picture outside a render ----
    // The members of grp from index first to its last are about to be drawn on top of the
    // picture as it stands (w x h). Their pixels are recorded as a render records them when
    // the picture then stays what a render would make it: nothing selected, every member
    // known a plain figure with nothing drawn over the members, the new ones plain figures.
    // Otherwise nothing is kept. True: recording until endAppend.
    bool beginAppend(CZlEntGrp& grp, int first, int w, int h);
    void endAppend();

    // ---- keeping step with the picture ----
    // The picture changed in a way not recorded: nothing is kept.
    void invalidate();
    bool valid() const { return m_valid; }

    // ---- showing a grown selection ----
    // Paints the pixels of the members of grp selected since they were recorded in rgb into
    // picture and notes them as selected; changed gets the box of what was painted. False
    // (nothing painted) when the picture must be rendered again instead: a member unselected,
    // or one whose pixels are not known, changed its state.
    // With area (device pixels), the members whose selection changed lie there (as a
    // region hint tells): only the members drawn there are looked at.
    // With listed (indexes in the group), those are exactly the members whose selection
    // changed: only their entries are looked at.
    bool paintGrowth(CZlEntGrp& grp, QImage& picture, QRgb rgb, QRect& changed, const QRect* area = nullptr,
                     const std::vector<int>* listed = nullptr);

    // The members a selection just selected, told to the views while they are updated for it
    // (one at a time; the innermost counts).
    class GrowthNote {
    public:
        GrowthNote(const CZlEntGrp& grp, const std::vector<int>& grown);
        GrowthNote(const GrowthNote&) = delete;
        GrowthNote& operator=(const GrowthNote&) = delete;
        ~GrowthNote();
        // The members told for grp (null: none).
        static const std::vector<int>* of(const CZlEntGrp& grp);

    private:
        const CZlEntGrp* m_grp;
        const std::vector<int>* m_grown;
        const GrowthNote* m_outer;
    };

    // Members recorded (for tests).
    size_t count() const { return m_list.size(); }

private:
    enum : uint8_t { kSel = 1, kPlain = 2, kUnknown = 4, kWide = 8 };
    // No pixel is near (a member's first pixel is not known yet, or its pixels are kept wide).
    static constexpr int kFar = 1 << 29;
    struct Ent {
        const CKObjZil* obj = nullptr;
        uint32_t start = 0, count = 0; // units of the pixel buffer
        uint32_t anchor = 0;           // the first pixel (offset in the picture)
        QRect box;
        uint32_t render = 0; // the render that recorded it
        uint8_t flags = 0;
    };
    void dropLoose();
    void grow();
    // A pixel beyond the two-byte steps: the first of a member, or one far from it (its pixels
    // are kept wide from then on).
    void farPixel(int x, int y);
    // No pixel kept for the next ones to step from.
    void unanchor() {
        m_ax = m_ay = kFar;
        m_anchored = m_wide = false;
    }
    void forgetTouched();
    void compact();
    // The entries drawn in area whose members were selected since they were recorded, when
    // every entry is known (false: the members must be looked at through the group); a
    // change that needs a render gives the one entry -1.
    bool grownInArea(const QRect& area, std::vector<int32_t>& grown) const;
    // The entries of the listed members (indexes in grp) selected since they were recorded
    // (kPaint); kRender when one of them cannot be painted, kUntold when the entries of some
    // are not at hand by position.
    enum ListAnswer { kPaint, kRender, kUntold };
    ListAnswer grownOfList(CZlEntGrp& grp, const std::vector<int>& list, std::vector<int32_t>& grown);
    // Paints the entries' pixels in rgb and notes them as selected.
    bool paintEntries(const std::vector<int32_t>& grown, QImage& picture, QRgb rgb, QRect& changed);
    // The entry of obj (-1: none), through the lookup by member.
    int32_t find(const CKObjZil* obj);

    int m_w = 0, m_h = 0;
    bool m_valid = false;
    bool m_recording = false;
    bool m_whole = false;
    bool m_top = false;
    bool m_overMembers = false; // something not a member was drawn over members
    bool m_entsThisRender = false; // a member was recorded in this render
    bool m_appending = false;
    int m_appendFirst = 0; // the first member drawn over the picture
    QRect m_inner;
    int m_depth = 0;
    uint32_t m_render = 0;
    unsigned long long m_stamp = 0;
    CZlEntGrp* m_grp = nullptr;
    const CKObjZil* m_cur = nullptr; // member being drawn
    int m_curIndex = -1;
    uint8_t m_curFlags = 0;
    size_t m_curStart = 0;
    int m_x0 = 0, m_y0 = 0, m_x1 = -1, m_y1 = -1; // box of the member's pixels
    size_t m_settled = 0;                         // pixels up to here belong to recorded members
    size_t m_live = 0;                            // pixels of current entries
    // The pixels, two-byte steps (x, then y, each offset by 128) from a member's first pixel
    // or, for a wide member, offsets in the picture split into two units (low first): the
    // first m_n of m_cap units are used, the room is kept from render to render.
    std::unique_ptr<uint16_t[]> m_px;
    size_t m_n = 0, m_cap = 0;
    int m_ax = kFar, m_ay = kFar; // the pixel the current one steps from
    uint32_t m_anchor = 0;        // its offset
    bool m_anchored = false, m_wide = false;
    std::vector<Ent> m_list;
    // By position in the group's array: the member last seen there and its entry (-1: none).
    std::vector<const CKObjZil*> m_posObj;
    std::vector<int32_t> m_pos;
    // By member (made when first needed after a whole render).
    std::unordered_map<const CKObjZil*, int32_t> m_index;
    bool m_indexed = false;
    bool m_forgetPos = false; // the positions are looked at again after this render
    // Objects touched since the whole render without pixels recorded (sorted): a member among
    // them may have come into view behind the picture's back.
    std::vector<const CKObjZil*> m_touchedAside;
};

} // namespace zldraw
