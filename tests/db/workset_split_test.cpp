// Working sets: the clip operations and the drawing, edit and print splits.

#include "select_support.h"

#include "db/core/env.h"
#include "db/special/block.h"

#include <map>
#include <set>
#include <string>

namespace {

using namespace seltest;

// A line standing in for an entity of another type, with its kind bits and clip-text state;
// it counts how often its extent is asked.
class KindEnt : public CZlLine {
public:
    KindEnt(int type, tagDVT2D a, tagDVT2D b, UINT kind = 4, int clip = 0)
        : CZlLine(attr(), a, b), m_type(type), m_kind(kind), m_clip(clip) {}
    // Changes the answer of the virtual call alone. The object remains a CZlLine, so it suits code
    // that sorts by these virtuals, not code that casts to the class belonging to the type number.
    int ckType() override { return m_type; }
    UINT coKind() override { return m_kind; }
    int ckIsClipText() override { return m_clip; }
    int coGetReg2D(CKDReg2D* reg, CZlEntGrp* grp) override {
        // Counted before forwarding, so the region test can tell whether a clip looked at this
        // entity or settled the matter without it.
        ++m_regAsked;
        return CZlLine::coGetReg2D(reg, grp);
    }
    int m_type;
    UINT m_kind;
    int m_clip;
    int m_regAsked = 0;
};

class WorkSetTest : public SelDb {
protected:
    // The line runs from (x, 0) to (x + 1, 1). The returned index is what at, ckIncSel and the
    // expected lists use.
    int addKind(int type, UINT kind = 4, int clip = 0, double x = 0) {
        return add(new KindEnt(type, {x, 0}, {x + 1, 1}, kind, clip));
    }
    // A block holding one line, with its mode bits, origin kind and detail switch.
    int addBlock(DWORD mode, int from = 0, int detail = 0) {
        auto* b = new CZlBlock(grp());
        // Assigns the attribute base part alone, giving the block the fixture's attributes without
        // touching its group or insertion data.
        static_cast<_CZlEntAttr&>(*b) = attr();
        b->thisGrp()->ckInc(line({0, 0}, {1, 1}), 1, 0, nullptr);
        b->coSetBlkMode(mode);
        b->coSetBlkFrom(from);
        b->coSetBlkDetail(detail);
        return add(b);
    }
    // Fetched anew at each call, as is the count below, since adding entities changes the count
    // and may move the array.
    CZlEnt** ents() { return grp()->ckGetEntData(); }
    int n() { return grp()->ckGetEntCn(); }
    // Copies into a std::vector so that EXPECT_EQ compares content and order and prints both on a
    // mismatch.
    static std::vector<int> v(const CKIntAr& a) {
        std::vector<int> r;
        for (int i = 0; i < a.ckGetCn(); ++i) r.push_back(a[i]);
        return r;
    }
};

TEST_F(WorkSetTest, PrintSplitTable) {
    struct Case {
        int type;
        int list; // -1 none
    } cases[] = {
        {48, 1},  {55, 3},  {26, 4},  {12, 5},  {16, 5},  {20, 5},  {71, 5},  {10, 6},  {54, 6},  {22, 7},
        {23, 7},  {24, 7},  {56, 7},  {57, 7},  {60, 7},  {62, 7},  {1, 8},   {3, 8},   {4, 8},   {5, 8},
        {6, 8},   {7, 8},   {9, 8},   {21, 8},  {49, 8},  {28, 8},  {29, 8},  {46, 8},  {58, 8},  {61, 8},
        {2, -1},  {27, -1}, {30, -1}, {44, -1}, {45, -1}, {70, -1},
    };
    // Keyed by entity index, so the first key belongs to the first row, type 48; the selection
    // part further down relies on that.
    std::map<int, int> expect;
    for (const Case& c : cases) expect[addKind(c.type)] = c.list;
    // Skipped whatever their type: a construction line, a pop-in figure while pop-ins are hidden.
    const int cl = addKind(1);
    // A plain type 1 entity goes to list 8 according to the table, so its absence here is due to
    // the flag alone. The same holds for the pop-in figure.
    at(cl)->m_wFlag |= _CZlEntAttr::CLINE;
    const int pop = addKind(1);
    at(pop)->m_wFlag |= _CZlEntAttr::POPIN;
    base.ckGetCZlEnv()->m_dwFlag &= ~DWORD(CZlEnv::F_POPIN);

    CKIntAr lists[9];
    // A null index list means the first n() entities of the array are taken directly.
    ASSERT_EQ(grp()->ckSplitGrpPrn(ents(), n(), nullptr, lists, 0, 0), 1);
    std::map<int, int> got;
    for (int l = 0; l < 9; ++l)
        for (int k : v(lists[l])) {
            // Looks through all nine lists, including 0 and 2, which no row expects, so an entity
            // that turns up twice or in a wrong list is caught.
            EXPECT_FALSE(got.count(k)) << "entity " << k << " in two lists";
            got[k] = l;
        }
    for (auto [k, l] : expect) {
        SCOPED_TRACE("type " + std::to_string(at(k)->ckType()));
        if (l < 0)
            EXPECT_FALSE(got.count(k));
        else
            EXPECT_EQ(got.count(k) ? got[k] : -1, l);
    }
    EXPECT_FALSE(got.count(cl));
    EXPECT_FALSE(got.count(pop));
    // With pop-ins shown the pop-in figure prints.
    base.ckGetCZlEnv()->m_dwFlag |= CZlEnv::F_POPIN;
    // The same lists are passed again without being emptied by the test.
    ASSERT_EQ(grp()->ckSplitGrpPrn(ents(), n(), nullptr, lists, 0, 0), 1);
    EXPECT_TRUE(lists[8].kIsThere(pop));
    // Selected only, clip texts only.
    const int clip = addKind(54, 4, 1);
    grp()->ckIncSel(clip);
    grp()->ckIncSel(expect.begin()->first);
    ASSERT_EQ(grp()->ckSplitGrpPrn(ents(), n(), nullptr, lists, 1, 0), 1);
    int total = 0;
    for (auto& l : lists) total += l.ckGetCn();
    // The two are the clip text and the type 48 entity. The sum also shows that the call drops
    // what earlier runs left in the lists, as they held far more.
    EXPECT_EQ(total, 2);
    ASSERT_EQ(grp()->ckSplitGrpPrn(ents(), n(), nullptr, lists, 1, 1), 1);
    // The type 48 entity is still selected but has clip state 0, so the second switch removes it.
    EXPECT_EQ(v(lists[6]), (std::vector<int>{clip}));
    CKIntAr none[9];
    // An empty input returns 0 rather than 1.
    EXPECT_EQ(grp()->ckSplitGrpPrn(ents(), 0, nullptr, none, 0, 0), 0);
}

TEST_F(WorkSetTest, DrawingSplitKeepsAnnotationsOutOfTheNormalList) {
    // The third group of bits is left at its default of 4 for the other entities; kinds 1 and 2
    // are what make these two annotations, whatever the selection.
    const int ann = addKind(10, 1);   // annotation
    const int ann2 = addKind(12, 2);  // annotation by bit 1
    const int blk = addKind(99);
    const int rsym = addKind(28);
    const int par = addKind(44);
    const int ole = addKind(48);
    const int paint = addKind(26);
    const int cl = addKind(1);
    at(cl)->m_wFlag |= _CZlEntAttr::CLINE;
    const int plain = addKind(3);
    grp()->ckIncSel(plain);
    grp()->ckIncSel(ann);
    // Bit 0x1 fills under, normal, refs and clines, 0x2 or 0x8 fills annot, and 0x20 fills param.
    // The last row, 0x23 = 0x1 + 0x2 + 0x20, expects the union of those rows. Types 99 and 28
    // appear in several lists at once, so these lists are not a partition as the print lists are.
    struct Case {
        int flags;
        std::vector<int> under, normal, annot, param, refs, clines;
    } cases[] = {
        {0x1, {paint}, {blk, rsym, ole, plain}, {}, {}, {blk, rsym}, {cl}},
        {0x2, {}, {}, {ann, ann2, blk, rsym}, {}, {}, {}},
        {0x8, {}, {}, {ann, ann2, blk, rsym}, {}, {}, {}},
        {0x20, {}, {}, {}, {par}, {}, {}},
        {0x23, {paint}, {blk, rsym, ole, plain}, {ann, ann2, blk, rsym}, {par}, {blk, rsym}, {cl}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CKIntAr under, normal, annot, param, refs, trim, clines;
        int selCn = -1;
        ASSERT_EQ(grp()->coSplitGrp(ents(), n(), nullptr, under, normal, annot, param, refs, trim, clines, &selCn,
                                    c.flags, nullptr),
                  1);
        // Counts plain and ann for all the flags, even 0x20, where neither of them lands in a
        // list.
        EXPECT_EQ(selCn, 2);
        EXPECT_EQ(v(under), c.under);
        EXPECT_EQ(v(normal), c.normal);
        EXPECT_EQ(v(annot), c.annot);
        EXPECT_EQ(v(param), c.param);
        EXPECT_EQ(v(refs), c.refs);
        EXPECT_EQ(v(clines), c.clines);
        EXPECT_FALSE(normal.kIsThere(ann) || normal.kIsThere(ann2));
    }
    CKIntAr a, b, c, d, e, f, g;
    // Starts at 9 so that the 0 expected below proves the count is written even when there is
    // nothing to split.
    int selCn = 9;
    EXPECT_EQ(grp()->coSplitGrp(ents(), 0, nullptr, a, b, c, d, e, f, g, &selCn, 1, nullptr), 0);
    EXPECT_EQ(selCn, 0);
}

TEST_F(WorkSetTest, DrawingSplitPutsPopinTrimBlocksAside) {
    const int trim = addBlock(0x2000);
    const int down = addBlock(0x4000);
    CKIntAr under, normal, annot, param, refs, trimBlocks, clines;
    ASSERT_EQ(grp()->coSplitGrp(ents(), n(), nullptr, under, normal, annot, param, refs, trimBlocks, clines, nullptr,
                                1, nullptr),
              1);
    // Mode 0x2000 puts the block in this list in addition to refs and normal, not instead of them;
    // 0x4000 leaves it out of this one. The selection count may be null.
    EXPECT_EQ(v(trimBlocks), (std::vector<int>{trim}));
    EXPECT_EQ(v(refs), (std::vector<int>{trim, down}));
    EXPECT_EQ(v(normal), (std::vector<int>{trim, down}));
}

TEST_F(WorkSetTest, SelectedBlocksFromSymbolsAndDetailBlocks) {
    const int s1 = addBlock(0, 1, 0);
    // Matches both conditions and is counted in both results: s1 and s2 make the returned 2, s2
    // and d make the 2 in details.
    const int s2 = addBlock(0, 1, 1);
    const int d = addBlock(0, 0, 1);
    const int plain = addBlock(0, 0, 0);
    int details = -1;
    EXPECT_EQ(grp()->coGetSelBlkCnOf(&details), 0);
    EXPECT_EQ(details, -1) << "no block selected: the output stays";
    for (int i : {s1, s2, d, plain}) grp()->ckIncSel(i);
    EXPECT_EQ(grp()->coGetSelBlkCnOf(&details), 2);
    EXPECT_EQ(details, 2);
    // The second count is optional; a null pointer leaves the returned number unchanged.
    EXPECT_EQ(grp()->coGetSelBlkCnOf(nullptr), 2);
}

TEST_F(WorkSetTest, EditSplitTable) {
    // Edit split of the group: each entity in one list or none.
    const int ole = addKind(48);
    const int img = addKind(55);
    const int paint = addKind(26);
    const int symb = addKind(27);
    const int fig = addKind(3);
    const int cl = addKind(1);
    at(cl)->m_wFlag |= _CZlEntAttr::CLINE;
    // These two differ in nothing but the clip state: the one with 0 lands in list 12, the one
    // with 1 in none.
    const int clip10 = addKind(10, 4, 1);
    const int text10 = addKind(10, 4, 0);
    // fig and paint are selected before the split, so their places below, lists 13 and 9, are
    // those of selected entities.
    grp()->ckIncSel(fig);
    grp()->ckIncSel(paint);
    CKIntAr lists[16];
    ASSERT_EQ(grp()->ckSplitGrp(ents(), n(), nullptr, lists), 1);
    EXPECT_EQ(v(lists[2]), (std::vector<int>{ole}));
    EXPECT_EQ(v(lists[6]), (std::vector<int>{img}));
    EXPECT_EQ(v(lists[9]), (std::vector<int>{paint}));
    EXPECT_EQ(v(lists[10]), (std::vector<int>{symb}));
    EXPECT_EQ(v(lists[13]), (std::vector<int>{fig}));
    EXPECT_EQ(v(lists[12]), (std::vector<int>{text10}));
    EXPECT_EQ(v(lists[14]), (std::vector<int>{cl}));
    for (auto& l : lists) EXPECT_FALSE(l.kIsThere(clip10)) << "a clip text of type 10 goes nowhere";
}

TEST_F(WorkSetTest, ClipTextsOfAnnotationKinds) {
    const int t10 = addKind(10, 4, 1);
    const int d12 = addKind(12, 4, 1);
    const int l21 = addKind(21, 4, 1); // leader lines are not among the kinds
    const int notClip = addKind(22, 4, 0);
    const int clClip = addKind(54, 4, 1);
    at(clClip)->m_wFlag |= _CZlEntAttr::CLINE;
    const int selClip = addKind(62, 4, 1);
    grp()->ckIncSel(selClip);
    CKIntAr out;
    ASSERT_EQ(grp()->ckSplitGrpClipTxt(ents(), n(), nullptr, out, 0), 1);
    // Three entities are missing for three reasons: l21 because of its type, notClip because of
    // its clip state, and clClip because it is a construction line although its type 54 is
    // otherwise a text kind.
    EXPECT_EQ(v(out), (std::vector<int>{t10, d12, selClip}));
    ASSERT_EQ(grp()->ckSplitGrpClipTxt(ents(), n(), nullptr, out, 1), 1);
    EXPECT_EQ(v(out), (std::vector<int>{selClip}));
    (void)l21;
    (void)notClip;
}

TEST_F(WorkSetTest, SelectionAndOleSplitsNeedTheirList) {
    for (int i = 0; i < 4; ++i) addKind(48, 4, 0, i * 3.0);
    grp()->ckIncSel(1);
    grp()->ckIncSel(3);
    CKIntAr list, unsel, sel, a, b, c, d;
    // With a null source the list has to come out as 0, 1, 2, 3; the expected halves {0, 2} and
    // {1, 3} depend on it.
    list.kCopy(4, nullptr);
    ASSERT_EQ(grp()->ckSplitSel(ents(), 4, &list, unsel, sel), 1);
    EXPECT_EQ(v(unsel), (std::vector<int>{0, 2}));
    EXPECT_EQ(v(sel), (std::vector<int>{1, 3}));
    // An empty input succeeds here even without an index list, unlike the group splits, which
    // return 0 for it. With four entities the list is required and its absence gives 0.
    EXPECT_EQ(grp()->ckSplitSel(ents(), 0, nullptr, unsel, sel), 1);
    EXPECT_EQ(grp()->ckSplitSel(ents(), 4, nullptr, unsel, sel), 0);
    ASSERT_EQ(grp()->ckSplitOLE(ents(), 4, &list, a, b, c, d), 1);
    // Lists c and d separate unselected from selected entities of type 48; the first two stay
    // empty for these.
    EXPECT_EQ(v(c), (std::vector<int>{0, 2}));
    EXPECT_EQ(v(d), (std::vector<int>{1, 3}));
    EXPECT_EQ(a.ckGetCn() + b.ckGetCn(), 0);
    EXPECT_EQ(grp()->ckSplitOLE(ents(), 0, nullptr, a, b, c, d), 1);
}

TEST_F(WorkSetTest, LayerTypeConstructionAndSelectionClips) {
    const int l1 = add(line({0, 0}, {1, 0}));
    const int l2 = add(line({0, 1}, {1, 1}));
    at(l2)->m_wLayer = 2;
    const int mk = add(line({0, 2}, {1, 2}));
    at(mk)->m_wLayer = 7;
    at(mk)->m_wFlag |= _CZlEntAttr::MARKUP;
    const int mkBl = add(line({0, 3}, {1, 3}));
    // Carries both flags, so it shows that being blanked outweighs being a markup: the 0x8000
    // layer clip returns mk alone.
    at(mkBl)->m_wFlag |= _CZlEntAttr::MARKUP | _CZlEntAttr::BLANKED;
    const int bl = add(line({0, 4}, {1, 4}));
    at(bl)->m_wFlag |= _CZlEntAttr::BLANKED;
    const int cl = add(line({0, 5}, {1, 5}));
    at(cl)->m_wFlag |= _CZlEntAttr::CLINE;
    const int ci = add(circle({9, 9}, 1));
    grp()->ckIncSel(ci);
    CKIntAr out;
    // Layer clip: blanked entities never, markups of any layer with 0x8000.
    ASSERT_EQ(grp()->ckLayerClip(ents(), n(), nullptr, out, 1), 1);
    EXPECT_EQ(v(out), (std::vector<int>{l1, cl, ci}));
    ASSERT_EQ(grp()->ckLayerClip(ents(), n(), nullptr, out, 0x8000), 1);
    EXPECT_EQ(v(out), (std::vector<int>{mk}));
    // Type clip with construction-line modes.
    const int lineType[] = {1};
    // Mode 2 keeps just construction lines and mode 1 keeps just the others.
    ASSERT_EQ(grp()->ckTypeClip(ents(), n(), nullptr, out, 1, lineType, 2, 0), 1);
    EXPECT_EQ(v(out), (std::vector<int>{cl}));
    ASSERT_EQ(grp()->ckTypeClip(ents(), n(), nullptr, out, 1, lineType, 1, 0), 1);
    // Blanked entities and markups stay in, as does layer 2: the type clip looks at neither,
    // unlike the layer clip above.
    EXPECT_EQ(v(out), (std::vector<int>{l1, l2, mk, mkBl, bl}));
    // Several types may be given; an entity passes if its own is one of them. A type count of 0
    // returns 0.
    const int circType[] = {3, 4};
    ASSERT_EQ(grp()->ckTypeClip(ents(), n(), nullptr, out, 2, circType, 0, 0), 1);
    EXPECT_EQ(v(out), (std::vector<int>{ci}));
    EXPECT_EQ(grp()->ckTypeClip(ents(), n(), nullptr, out, 0, circType, 0, 0), 0);
    ASSERT_EQ(grp()->ckCLineClip(ents(), n(), nullptr, out, 1), 1);
    EXPECT_EQ(v(out), (std::vector<int>{cl}));
    ASSERT_EQ(grp()->ckCLineClip(ents(), n(), nullptr, out, 0), 1);
    // The complement of the clip before it: seven entities less the one construction line leaves
    // six.
    EXPECT_EQ(out.ckGetCn(), n() - 1);
    ASSERT_EQ(grp()->ckSelClip(ents(), n(), nullptr, out, 1), 1);
    EXPECT_EQ(v(out), (std::vector<int>{ci}));
    // An index list restricts every clip.
    CKIntAr list;
    list.kInc(ci);
    list.kInc(l1);
    // The count of 2 is the length of the list, not of the entity array. Of ci and l1, the
    // unselected one is l1.
    ASSERT_EQ(grp()->ckSelClip(ents(), 2, &list, out, 0), 1);
    EXPECT_EQ(v(out), (std::vector<int>{l1}));
    EXPECT_EQ(grp()->ckSelClip(ents(), 0, nullptr, out, 0), 0);
}

TEST_F(WorkSetTest, ValidForSelectionClip) {
    const int l1 = add(line({0, 0}, {1, 0}));
    const int ci = add(circle({9, 9}, 1));
    const int cl = add(line({0, 5}, {1, 5}));
    at(cl)->m_wFlag |= _CZlEntAttr::CLINE;
    grp()->ckIncSel(ci);
    CKIntAr out;
    // The first switch decides whether selected entities may stay. The construction line is left
    // out in both runs, with the switch on or off.
    ASSERT_EQ(grp()->ckValidForSelClip(ents(), n(), nullptr, out, 1, 1, 0), 1);
    EXPECT_EQ(v(out), (std::vector<int>{l1, ci}));
    ASSERT_EQ(grp()->ckValidForSelClip(ents(), n(), nullptr, out, 0, 1, 0), 1);
    EXPECT_EQ(v(out), (std::vector<int>{l1})) << "selected ones left out";
    // The selection filter in force restricts.
    base.ckSetFilterSelCircArcOnly();
    ASSERT_EQ(grp()->ckValidForSelClip(ents(), n(), nullptr, out, 1, 1, 0), 1);
    // The filter applies on top of the switches: l1 passed a moment ago with the same arguments
    // and now drops out.
    EXPECT_EQ(v(out), (std::vector<int>{ci}));
    grp()->ckInvalidFilterSel();
}

TEST_F(WorkSetTest, RegionClipsAtSeveralScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        // Empties the group of what the previous scale left; on the first pass the count is simply
        // 0.
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        auto* a = new KindEnt(3, {0, 0}, {s, s});
        auto* b = new KindEnt(3, {10 * s, 10 * s}, {11 * s, 11 * s});
        auto* c = new KindEnt(1, {20 * s, 0}, {21 * s, s});
        const int ia = add(a), ib = add(b), ic = add(c);
        // Brings the group's extent up to date with the new entities. The whole-group case below
        // answers without asking a single entity, so it needs this extent to be right.
        grp()->ckCalReg2D(0, nullptr);
        CKIntAr out;
        // A region meeting only the first entity (touching corners count as overlap).
        CKDReg2D r{-s, -s, 0.5 * s, 0.5 * s};
        ASSERT_EQ(grp()->ckRegClip(ents(), n(), nullptr, out, &r, 0, 0), 1);
        EXPECT_EQ(v(out), (std::vector<int>{ia}));
        // Null region: every entity, even though none is tested.
        ASSERT_EQ(grp()->ckRegClip(ents(), n(), nullptr, out, nullptr, 0, 0), 1);
        EXPECT_EQ(v(out), (std::vector<int>{ia, ib, ic}));
        // The whole group inside the region: every entity without asking any extent.
        a->m_regAsked = b->m_regAsked = c->m_regAsked = 0;
        // The three entities together span 0 to 21 s by 0 to 11 s, well within 100 s on each side.
        CKDReg2D all{-100 * s, -100 * s, 100 * s, 100 * s};
        ASSERT_EQ(grp()->ckRegClip(ents(), n(), nullptr, out, &all, 0, 0), 1);
        EXPECT_EQ(out.ckGetCn(), 3);
        EXPECT_EQ(a->m_regAsked + b->m_regAsked + c->m_regAsked, 0);
        CKDReg2D nowhere{50 * s, 50 * s, 60 * s, 60 * s};
        // A region that meets nothing returns 0, just as an empty input does elsewhere.
        EXPECT_EQ(grp()->ckRegClip(ents(), n(), nullptr, out, &nowhere, 0, 0), 0);

        // Second region: a line overlapping R is kept even when it misses R2.
        CKDReg2D big{-s, -s, 25 * s, 5 * s};
        CKDReg2D guard{-s, -s, 2 * s, 2 * s};
        int partly = -1;
        ASSERT_EQ(grp()->ckRegClipEx(ents(), n(), nullptr, out, &big, guard, 0, partly), 1);
        // Starting from -1 shows that the call writes the output; 1 goes with a region that leaves
        // part of the group, here ib, outside.
        EXPECT_EQ(partly, 1);
        // ic lies at 20 s, beyond the guard's edge at 2 s, and is kept because its type is 1, a
        // line.
        EXPECT_EQ(v(out), (std::vector<int>{ia, ic}));
    }
}

} // namespace
