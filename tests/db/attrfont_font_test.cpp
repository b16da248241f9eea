// Font changes of text-bearing entities: the selection's font and map, the entities a change
// alters, the change with its outline-face width rule, and the undoable change with its
// record (undo, redo, repainted region, scratch-file failures).

#include "tests/db/attrchg_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/ent_attr_map.h"
#include "db/core/env.h"
#include "db/edit/undo/cmd_font.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/atext.h"
#include "db/text/font.h"
#include "db/text/font_table.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace {

using FM = _CZlFontMap;
using tvtest::listOf;

// At size s: 0 line | 1 text (height s, width 0.8 s) | 2 text (height 2 s) | 3 line | 4 text
// as 1. The drawing's font list holds the stroke font 0 and an outline face (index returned).
int fillFontDrawing(CZlBase& db, double s) {
    CZlFont& faces = db.theZlFont();
    if (faces.ckGetAllFontCn() == 0) faces.ckAddFont(QStringLiteral("dudavuda"), CZlFont::KIND_STROKE);
    const int outline = faces.ckAddFont(QStringLiteral("Outline Sans"), CZlFont::KIND_TRUETYPE);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto text = [&](double x, double h) {
        return new CZlAText(_CZlEntAttr(), {x * s, s}, texttest::strokeFont(h * s, 0.8 * s, 0.1 * s), QStringLiteral("AB"));
    };
    g.ckInc(tvtest::line(0, 0, s, s), 1, 0, nullptr);
    g.ckInc(text(0, 1), 1, 0, nullptr);
    g.ckInc(text(3, 2), 1, 0, nullptr);
    g.ckInc(tvtest::line(s, 0, 2 * s, 3 * s), 1, 0, nullptr);
    g.ckInc(text(6, 1), 1, 0, nullptr);
    return outline;
}

_CZlFont& fontAt(CZlEntGrp& g, int i) { return *g.ckGetEntAt(i)->ckVGet_CZlFont(0); }

std::vector<_CZlFont> fontsOf(CZlEntGrp& g) {
    std::vector<_CZlFont> out;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (const _CZlFont* f = g.ckGetEntAt(i)->ckVGet_CZlFont(0)) out.push_back(*f);
    return out;
}

FM mapOf(std::initializer_list<int> bytes) {
    FM m;
    for (int b : bytes) m.m_by[b] = ZLMAP_CHECKED;
    return m;
}

void select(CZlEntGrp& g, std::initializer_list<int> idx) {
    for (int i : idx) g.ckIncSel(i);
}

CKDReg2D extentOf(CZlEntGrp& g, const CKIntAr& l) {
    CKDReg2D r;
    r.kPreReg();
    g.ckGetReg2D(l.ckGetCn(), l.ckGetData(), &r);
    return r;
}

bool covers(const CKDReg2D& outer, const CKDReg2D& inner, double tol) {
    return outer.vmin.x <= inner.vmin.x + tol && outer.vmin.y <= inner.vmin.y + tol &&
           outer.vmax.x >= inner.vmax.x - tol && outer.vmax.y >= inner.vmax.y - tol;
}

TEST(AttrFont, QueryMergesTheSelection) {
    constexpr BYTE NA = 0x40, VAR = 0x80;
    struct Case {
        const char* name;
        std::vector<int> sel;
        int count;
        int fontFrom; // entity whose font the query reports
        BYTE height, width, font, refOffY;
    };
    const Case cases[] = {
        {"nothing selected", {}, 0, -1, 0, 0, 0, 0},
        {"equal texts", {1, 4}, 2, 1, 0, 0, 0, NA},
        {"heights differ", {1, 2}, 2, 1, VAR, 0, 0, NA},
        // The line's map has nothing applicable: the text's attributes come in varying.
        {"line first", {0, 1}, 2, 1, VAR, VAR, VAR, NA},
        {"one text", {2}, 1, 2, 0, 0, 0, NA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        fillFontDrawing(db, 1.0);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        for (int i : c.sel) g.ckIncSel(i);
        _CZlFont f;
        FM m;
        ASSERT_EQ(g.ckGetSelEntCZlFont(&f, &m, 0), c.count);
        if (c.count == 0) continue;
        EXPECT_TRUE(f == fontAt(g, c.fontFrom));
        EXPECT_EQ(m.m_by[FM::HEIGHT], c.height);
        EXPECT_EQ(m.m_by[FM::WIDTH], c.width);
        EXPECT_EQ(m.m_by[FM::FONT], c.font);
        EXPECT_EQ(m.m_by[FM::REFOFFY], c.refOffY);
        // No map: refused.
        EXPECT_EQ(g.ckGetSelEntCZlFont(&f, nullptr, 0), 0);
        // No text has a second font: the record stays as it was.
        _CZlFont second;
        second.m_dHeight = 77.0;
        EXPECT_EQ(g.ckGetSelEntCZlFont(&second, &m, 1), c.count);
        EXPECT_EQ(second.m_dHeight, 77.0);
    }
}

TEST(AttrFont, CollectorListsOnlyFontsThatChange) {
    CZlBase db;
    fillFontDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    select(g, {0, 1, 2, 4});
    struct Case {
        const char* name;
        double height;
        FM map;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {"height 2", 2.0, mapOf({FM::HEIGHT}), {1, 4}},
        {"within 1e-6", 1.0 + 5e-7, mapOf({FM::HEIGHT}), {2}},
        {"beyond 1e-6", 1.0 + 1e-5, mapOf({FM::HEIGHT}), {1, 2, 4}},
        {"nothing checked", 5.0, FM{}, {}},
        // Texts have no reference offset byte: not applicable whatever the map says.
        {"not applicable", 1.0, mapOf({FM::REFOFFY}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _CZlFont f = fontAt(g, 1);
        f.m_dHeight = c.height;
        f.m_dRefOffY = 99.0;
        CKIntAr out = listOf({7});
        EXPECT_EQ(g.ckGetSelEntIA_ChxCZlFont(nullptr, out, f, c.map, 0), int(c.listed.size()));
        EXPECT_EQ(std::vector<int>(out.ckGetData(), out.ckGetData() + out.ckGetCn()), c.listed);
    }
    // A caller's list with an index outside the group lists nothing.
    const CKIntAr bad = listOf({1, 5});
    CKIntAr out;
    _CZlFont f = fontAt(g, 1);
    f.m_dHeight = 3.0;
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlFont(&bad, out, f, mapOf({FM::HEIGHT}), 0), 0);
    EXPECT_EQ(out.ckGetCn(), 0);
}

// An outline face takes its height as width unless the drawing lets such faces keep their
// own widths; stroke faces keep the width they are given.
TEST(AttrFont, OutlineFaceWidthFollowsHeight) {
    struct Case {
        const char* name;
        bool textOutline;  // the text's face before the change
        int newFace;       // -1 face unchanged, 0 stroke, 1 outline
        bool ownWidths;    // the drawing lets outline faces keep their own widths
        bool heightChecked;
        double width; // expected, at size 1 (text height 1, width 0.8; new height 3, width 0.5)
    };
    const Case cases[] = {
        {"stroke text, height", false, -1, false, true, 0.8},
        {"outline text, height", true, -1, false, true, 3.0},
        {"outline text, height, own widths", true, -1, true, true, 0.8},
        {"stroke text to outline", false, 1, false, false, 1.0},
        {"stroke text to outline with height", false, 1, false, true, 3.0},
        {"outline text to stroke", true, 0, false, true, 0.8},
        {"outline text, bold only", true, -1, false, false, 1.0},
    };
    for (double s : {1e-3, 1.0, 1e7})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(s));
            CZlBase db;
            const int outline = fillFontDrawing(db, s);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            db.ckGetCZlEnv()->kSetEnvWinFontWd(c.ownWidths ? 1 : 0);
            if (c.textOutline) fontAt(g, 1).m_iFont = outline;
            _CZlFont f = fontAt(g, 1);
            f.m_dHeight = 3.0 * s;
            f.m_dWidth = 0.5 * s;
            f._ckSetBoldTextOn();
            FM m = mapOf({FM::BOLD});
            if (c.heightChecked) m.m_by[FM::HEIGHT] = ZLMAP_CHECKED;
            if (c.newFace >= 0) {
                f.m_iFont = c.newFace ? outline : 0;
                m.m_by[FM::FONT] = ZLMAP_CHECKED;
            }
            const int idx[] = {1};
            ASSERT_EQ(g.ckChxCZlFont(1, idx, f, m, 1, 0), 1);
            EXPECT_NEAR(fontAt(g, 1).m_dWidth, c.width * s, 1e-12 * s);
            EXPECT_EQ(fontAt(g, 1).m_dHeight, c.heightChecked ? 3.0 * s : s);
            EXPECT_TRUE(fontAt(g, 1).ckIsBoldText());
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
}

TEST(AttrFont, ActionRefusesBadListsAndSkipsEntitiesWithoutFont) {
    CZlBase db;
    fillFontDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const std::vector<_CZlFont> before = fontsOf(g);
    _CZlFont f = fontAt(g, 1);
    f.m_dHeight = 4.0;
    const FM m = mapOf({FM::HEIGHT});
    const int bad[] = {1, 5}, negative[] = {-1};
    EXPECT_EQ(g.ckChxCZlFont(2, bad, f, m, 1, 0), 0);
    EXPECT_EQ(g.ckChxCZlFont(1, negative, f, m, 1, 0), 0);
    EXPECT_EQ(g.ckChxCZlFont(1, nullptr, f, m, 1, 0), 0);
    EXPECT_TRUE(fontsOf(g) == before);
    // The lines have no font and are left alone.
    const int mixed[] = {0, 1, 3};
    EXPECT_EQ(g.ckChxCZlFont(3, mixed, f, m, 0, 0), 1);
    EXPECT_EQ(fontAt(g, 1).m_dHeight, 4.0);
    EXPECT_EQ(fontAt(g, 2).m_dHeight, 2.0);
}

// Undo puts every listed font back whole and repaints the old and new extents; redo changes
// them again; the texts that already had the font are not recorded.
TEST(AttrFont, UndoableChangeUndoesAndRedoes) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        fillFontDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        select(g, {0, 1, 2, 4});
        // Unchecked attributes differ among the texts and must survive undo and redo.
        fontAt(g, 4).m_dLinePitch = 0.3 * s;
        const std::vector<_CZlFont> before = fontsOf(g);
        const CKIntAr texts = listOf({1, 2, 4});
        const CKDReg2D oldExtent = extentOf(g, texts);
        _CZlFont f = fontAt(g, 1);
        f.m_dHeight = 2.0 * s;
        f.m_vtDir = {0.0, 1.0};
        f.m_dLinePitch = 7.0 * s;
        const FM m = mapOf({FM::HEIGHT, FM::DIR});
        ASSERT_EQ(g.ckCmdChxCZlFont(nullptr, f, m, 1, 0, 0), 1);
        EXPECT_EQ(db.ckGetCmdCn(), 1);
        const std::vector<_CZlFont> after = fontsOf(g);
        for (const _CZlFont& x : after) {
            EXPECT_EQ(x.m_dHeight, 2.0 * s);
            EXPECT_EQ(x.m_vtDir.y, 1.0);
        }
        EXPECT_EQ(after[2].m_dLinePitch, 0.3 * s);
        const CKDReg2D newExtent = extentOf(g, texts);
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, CKCmdFontX::kType);
        EXPECT_TRUE(fontsOf(g) == before);
        CKDReg2D reg;
        ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
        EXPECT_TRUE(covers(reg, oldExtent, 1e-9 * s));
        EXPECT_TRUE(covers(reg, newExtent, 1e-9 * s));
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(db.ckOnEditRedo(type), 1);
            EXPECT_TRUE(fontsOf(g) == after);
            ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
            EXPECT_TRUE(covers(reg, oldExtent, 1e-9 * s));
            EXPECT_TRUE(covers(reg, newExtent, 1e-9 * s));
            ASSERT_EQ(db.ckOnEditUndo(type), 1);
            EXPECT_TRUE(fontsOf(g) == before);
        }
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
    }
}

// Texts shrunk to no size and grown back: the step undoes and redoes exactly.
TEST(AttrFont, ZeroSizeRoundTrip) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        fillFontDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const std::vector<_CZlFont> before = fontsOf(g);
        _CZlFont f = fontAt(g, 1);
        f.m_dHeight = 0.0;
        f.m_dWidth = 0.0;
        const CKIntAr l = listOf({1, 2, 4});
        ASSERT_EQ(g.ckCmdChxCZlFont(&l, f, mapOf({FM::HEIGHT, FM::WIDTH}), 1, 0, 0), 1);
        const std::vector<_CZlFont> after = fontsOf(g);
        EXPECT_EQ(after[0].m_dHeight, 0.0);
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_TRUE(fontsOf(g) == before);
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_TRUE(fontsOf(g) == after);
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
    }
}

TEST(AttrFont, NothingToChangeRecordsNothing) {
    CZlBase db;
    fillFontDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const std::vector<_CZlFont> before = fontsOf(g);
    _CZlFont f = fontAt(g, 2);
    const FM height = mapOf({FM::HEIGHT});
    const CKIntAr empty, lines = listOf({0, 3}), same = listOf({2}), bad = listOf({1, 9});
    f.m_dHeight = 5.0;
    EXPECT_EQ(g.ckCmdChxCZlFont(nullptr, f, height, 1, 0, 0), 0) << "empty selection";
    EXPECT_EQ(g.ckCmdChxCZlFont(&empty, f, height, 1, 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlFont(&lines, f, height, 1, 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlFont(&bad, f, height, 1, 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlFont(&same, fontAt(g, 2), height, 1, 0, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlFont(&same, f, height, 1, 0, 1), 0) << "no second font";
    EXPECT_TRUE(fontsOf(g) == before);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    // The record itself refuses a list with an entity without font.
    const int32_t slot = 0;
    CKCmdFontParam data{&f, &height, &lines, &slot};
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdFontX::kType, 0, &data), 0);
    g.ckOnCmdEnd(0, &data);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

// A scratch file that fails while the step is written refuses the change; one that fails
// while a step is read back leaves the fonts as they were and forgets the history.
TEST(AttrFont, ScratchFileFailures) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        for (int64_t budget : {0, 50, 120, 200, 300}) {
            CZlBase db;
            fillFontDrawing(db, s);
            auto file = std::make_unique<tvtest::FailingFile>();
            file->writeBudget = budget;
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            const std::vector<_CZlFont> before = fontsOf(g);
            _CZlFont f = fontAt(g, 1);
            f.m_dHeight = 3.0 * s;
            const CKIntAr l = listOf({1, 2, 4});
            EXPECT_EQ(g.ckCmdChxCZlFont(&l, f, mapOf({FM::HEIGHT}), 1, 0, 0), 0) << "budget " << budget;
            EXPECT_TRUE(fontsOf(g) == before);
            EXPECT_EQ(db.ckGetCmdCn(), 0);
        }
        for (bool atRedo : {false, true}) {
            SCOPED_TRACE(atRedo ? "at redo" : "at undo");
            CZlBase db;
            fillFontDrawing(db, s);
            auto file = std::make_unique<tvtest::FailingFile>();
            tvtest::FailingFile* raw = file.get();
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            _CZlFont f = fontAt(g, 1);
            f.m_dHeight = 3.0 * s;
            const CKIntAr l = listOf({1, 2, 4});
            ASSERT_EQ(g.ckCmdChxCZlFont(&l, f, mapOf({FM::HEIGHT}), 1, 0, 0), 1);
            USHORT type = 0;
            if (atRedo) {
                ASSERT_EQ(db.ckOnEditUndo(type), 1);
                plat::CFile* sf = db.thisCmdTree()->thisFile();
                sf->SetLength(sf->GetLength());
            }
            const std::vector<_CZlFont> before = fontsOf(g);
            raw->failReads = true;
            EXPECT_EQ(atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type), 0);
            EXPECT_TRUE(fontsOf(g) == before);
            EXPECT_EQ(db.ckGetCmdCn(), 0);
            EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
    }
}

// A scratch file whose reads fail once a budget of bytes is used up.
class ReadBudgetFile : public tvtest::FailingFile {
public:
    UINT Read(void* buffer, UINT count) override {
        if (readBudget >= 0) {
            if (int64_t(count) > readBudget) throw plat::CFileException(plat::CFileException::hardIO);
            readBudget -= count;
        }
        return tvtest::FailingFile::Read(buffer, count);
    }
    int64_t readBudget = -1;
};

// An undo whose old fonts cannot all be read changes none of them: the record is read whole
// before the first font is put back. The scratch file is read in blocks of 64 KiB, so the
// record of 1,000 texts fails in its second block.
TEST(AttrFont, UndoFailingPartWayChangesNoFont) {
    CZlBase db;
    auto file = std::make_unique<ReadBudgetFile>();
    ReadBudgetFile* raw = file.get();
    db.thisCmdTree()->_ckSetFileForTests(std::move(file));
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CKIntAr l;
    for (int i = 0; i < 1000; ++i) {
        g.ckInc(new CZlAText(_CZlEntAttr(), {double(i), 0}, texttest::strokeFont(1, 1), QStringLiteral("A")), 1, 0,
                nullptr);
        l.kInc(i);
    }
    ASSERT_EQ(g.ckCmdChxCZlFont(&l, texttest::strokeFont(3, 1), mapOf({FM::HEIGHT}), 1, 0, 0), 1);
    const std::vector<_CZlFont> changed = fontsOf(g);
    raw->readBudget = 1 << 16;
    USHORT type = 0;
    EXPECT_EQ(db.ckOnEditUndo(type), 0);
    EXPECT_TRUE(fontsOf(g) == changed);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

} // namespace
