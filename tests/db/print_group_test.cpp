// Printing a group: the order of the print lists, what never prints, the printable
// selection, the pen passes of the fixed-colour modes, print pens and greys, and the lines
// cut around clip texts.

#include "db/draw/print.h"
#include "db/special/block.h"
#include "db/text/dim.h"
#include "db/text/tx_ptr_ent.h"
#include "print_support.h"

#include <algorithm>

namespace {

using namespace printtest;

// A dimension noting its printed text (id) and its figure (id + 1 while it is still drawn
// by the dimension base, which draws none).
class DimProbe : public CZlDim {
public:
    explicit DimProbe(int id, int clip = 0) : m_id(id), m_clip(clip) {
        static_cast<_CZlEntAttr&>(*this) = attr(3);
    }
    int ckType() override { return 12; }
    int ckIsClipText() override { return m_clip; }
    int ckDrawStr(CKDC* dc) override { return note(dc); }
    int ckPrintStr(CKDC* dc) override { return note(dc); }

private:
    int note(CKDC* dc) {
        if (g_drawn) g_drawn->push_back({m_id, dc->ckGetPenColor(), dc->m_bTextClip});
        return 1;
    }
    int m_id;
    int m_clip;
};

// A leader text noting its figure (id) and its text (id + 1).
class LeaderProbe : public CZlTxPtrEnt {
public:
    explicit LeaderProbe(int id) : m_id(id) { static_cast<_CZlEntAttr&>(*this) = attr(3); }
    int ckType() override { return 22; }
    int ckDrawFig(CKDC* dc) override { return note(dc, m_id); }
    int ckPrintFig(CKDC* dc) override { return note(dc, m_id); }
    int ckDrawStr(CKDC* dc) override { return note(dc, m_id + 1); }
    int ckPrintStr(CKDC* dc) override { return note(dc, m_id + 1); }

private:
    int note(CKDC* dc, int id) {
        if (g_drawn) g_drawn->push_back({id, dc->ckGetPenColor(), dc->m_bTextClip});
        return 1;
    }
    int m_id;
};

} // namespace

TEST_F(PrintDb, ListsPrintInTheirOrder) {
    add(probe(1, 48));        // OLE (over the figures)
    add(probe(2, 10));        // text
    add(new LeaderProbe(50)); // text-pointer figure 50, text 51
    add(new DimProbe(41));    // dimension text
    add(probe(6, 55));        // image (over)
    add(probe(7, 1));         // figure
    add(probe(8, 26));        // paint
    add(probe(9, 25));        // fill, with the figures
    EXPECT_EQ(print(), 1);
    EXPECT_EQ(ids(drawn), (std::vector<int>{8, 7, 9, 50, 41, 51, 2, 6, 1}));
}

TEST_F(PrintDb, DimensionClipTextsWaitForTheClipPass) {
    DimProbe plain(41);
    DimProbe clip(42, 1);
    CZlEnt* ents[] = {&plain, &clip};
    kdc.kSetDrawClipText(1);
    root()->ckPrintDimStrs(&kdc, ents, 2, nullptr);
    EXPECT_EQ(ids(drawn), std::vector<int>{41});
    drawn.clear();
    kdc.kSetDrawClipText(2);
    root()->ckPrintDimStrs(&kdc, ents, 2, nullptr);
    EXPECT_EQ(ids(drawn), (std::vector<int>{41, 42}));
}

TEST_F(PrintDb, KindsThatNeverPrint) {
    add(probe(1, 1));
    Probe* cline = probe(2, 1);
    cline->m_wFlag |= _CZlEntAttr::CLINE;
    add(cline);
    for (int type : {2, 27, 30, 44, 45, 70})
        add(probe(100 + type, type));
    Probe* hidden = probe(3, 1);
    hidden->SetBlankedBit();
    add(hidden);
    // Pop-in entities only while pop-in entities are shown.
    Probe* popin = probe(4, 1);
    popin->m_wFlag |= _CZlEntAttr::POPIN;
    add(popin);
    base.ckGetCZlEnv()->kSetEnvPopinDisp(0);
    print();
    EXPECT_EQ(ids(drawn), std::vector<int>{1});

    drawn.clear();
    base.ckGetCZlEnv()->kSetEnvPopinDisp(1);
    print();
    EXPECT_EQ(ids(drawn), (std::vector<int>{1, 4}));
}

TEST_F(PrintDb, PrintableSelectionPrintsOnlyTheSelection) {
    add(probe(1, 1));
    const int sel = add(probe(2, 1));
    Probe* clipOut = probe(5, 10, 2, 1, {30, 0}, {31, 0});
    clipOut->m_clipHalf = 2;
    add(clipOut);
    Probe* clipIn = probe(6, 10, 2, 1, {-30, 0}, {-29, 0});
    clipIn->m_clipHalf = 2;
    const int selClip = add(clipIn);
    select(sel);
    select(selClip);
    print();
    // The selected clip text prints with the texts and again, uncut, after its masking.
    EXPECT_EQ(ids(drawn), (std::vector<int>{2, 6, 6}));
    EXPECT_EQ(drawn.back().textClip, 0);
    // The flags (selection included) are as they were.
    EXPECT_TRUE(root()->ckGetEntAt(sel)->ckIsSelected());
    EXPECT_FALSE(root()->ckGetEntAt(0)->ckIsSelected());

    // Selected entities that cannot print leave the whole drawing to print.
    drawn.clear();
    root()->ckGetEntAt(sel)->ckSelOff();
    clipIn->ckSelOff();
    root()->ckReBuildGrpCnAr(1);
    const int point = add(probe(7, 2));
    select(point);
    print();
    EXPECT_EQ(ids(drawn), (std::vector<int>{1, 2, 5, 6, 5, 6}));
}

TEST_F(PrintDb, FixedColourPrintsEachShownPenInItsOwnPass) {
    CKUi::sm_bFixPenColor = 1;
    add(probe(1, 1, 2, 3));
    add(probe(2, 1, 2, 1));
    add(probe(3, 1, 2, 2));
    add(probe(4, 26, 2, 1));
    const auto pens = [&] {
        std::vector<COLORREF> out;
        for (const Drawn& d : drawn)
            out.push_back(d.pen);
        return out;
    };
    print();
    EXPECT_EQ(ids(drawn), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(pens(), (std::vector<COLORREF>{CKUi::sm_rgbsFix[0], CKUi::sm_rgbsFix[0], CKUi::sm_rgbsFix[1],
                                             CKUi::sm_rgbsFix[2]}));

    // The pen filter already on: only its pens print, and it is left as it was.
    _CZlFilterECPLLG& f = base.theFilterDisp();
    for (int i = 0; i < 8; ++i)
        f.m_byPen[i] = (i == 0 || i == 2) ? 1 : 0;
    base.ckSetFilterDisp();
    const _CZlFilterECPLLG before = f;
    drawn.clear();
    print();
    EXPECT_EQ(ids(drawn), (std::vector<int>{4, 2, 1}));
    EXPECT_TRUE(std::equal(f.m_byPen, f.m_byPen + 8, before.m_byPen));
    EXPECT_EQ(f.m_iPenOn, before.m_iPenOn);
    EXPECT_EQ(base.m_bFilterDispOn[0], 1);

    // A printable selection: each selected entity only in the pass of its own pen.
    f.ckInit(1);
    base.ckSetFilterDisp();
    const int dispOn = base.m_bFilterDispOn[0];
    for (int i = 0; i < 4; ++i)
        select(i);
    drawn.clear();
    print();
    EXPECT_EQ(ids(drawn), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(base.ckGetFilterMode(), 0);
    EXPECT_EQ(f.m_iPenOn, 0);
    EXPECT_EQ(base.m_bFilterDispOn[0], dispOn);
}

TEST_F(PrintDb, GreysAreForFillsOnColourDevicesOnly) {
    CKUi::sm_iBlackWhite = 1;
    CKUi::sm_bGrayScale = 1;
    add(probe(1, 1, 2, 1));  // line, pen 1
    add(probe(2, 26, 2, 2)); // paint, pen 2
    Probe* text = probe(3, 10, 2, 1, {-30, 0}, {-29, 0});
    text->m_clipHalf = 2; // a clip text, printed again after the passes
    add(text);
    const COLORREF grey = CKDC::s_ckRGBColor2Gray(paper(2));
    ASSERT_NE(grey, 0u);
    print();
    ASSERT_EQ(ids(drawn), (std::vector<int>{1, 3, 2, 3}));
    EXPECT_EQ(drawn[0].pen, 0u);   // lines and texts: black plot pens
    EXPECT_EQ(drawn[2].pen, grey); // the paint: the grey of its colour
    // The clip text after the grey paint takes its plot pen again, not the grey.
    EXPECT_EQ(drawn[3].pen, 0u);
    EXPECT_EQ(CKUi::sm_bGrayScale, 1);

    // A monochrome printer prints the fill with its plot pen.
    CRecordDC mono(printerInfo(1));
    CKDC dc;
    setUpPage(dc, mono);
    ASSERT_EQ(zlprint::isMonochrome(&dc), 1);
    drawn.clear();
    print(dc);
    ASSERT_EQ(ids(drawn), (std::vector<int>{1, 3, 2, 3}));
    for (const Drawn& d : drawn)
        EXPECT_EQ(d.pen, 0u) << d.id;
    EXPECT_EQ(CKUi::sm_bGrayScale, 1);
}

TEST_F(PrintDb, PrintPenOfAnEntity) {
    CZlEnv* env = base.ckGetCZlEnv();
    env->kSetEnvPopinDisp(1);
    env->m_mcPenColors[1].setIndex(6);
    base.ckGetCZlPicInfo()->m_layers[0].m_dwColor = 5;
    struct Case {
        const char* what;
        int type;
        WORD flags;
        int pen;
        bool penColours;
        bool confirm;
        int result;
        COLORREF colour;
        int ltype;
    };
    const Case cases[] = {
        {"own colour", 1, 0, 1, false, false, 1, paper(3), 0},
        {"highlight", 1, _CZlEntAttr::HILIGHT, 1, false, true, 1, CKUi::sm_rgbExs[1], 0},
        {"sheet frames are never highlighted", 30, _CZlEntAttr::HILIGHT, 1, false, false, 1, paper(3), 0},
        {"pop-in", 1, _CZlEntAttr::POPIN, 1, false, true, 1, CKUi::sm_rgbExs[2], 16},
        {"layer confirmation", 1, 0, 1, true, true, 1, paper(5), 0},
        {"markups keep their colour", 1, _CZlEntAttr::MARKUP, 1, false, true, 1, paper(3), 0},
        {"pen colours", 1, 0, 2, true, false, 1, paper(6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env->kSetEnvPenOn(c.penColours ? 1 : 0);
        base.ckGetCZlEnv()->m_byConfCSw = c.confirm ? 1 : 0;
        Probe e(1, c.type, attr(3, c.pen), {0, 0}, {1, 0});
        e.m_wFlag = c.flags;
        kdc._coSelectDrawPen(1, 0, 5);
        EXPECT_EQ(e.ckPrintAttr(&kdc, &base, 1), c.result);
        EXPECT_EQ(kdc.ckGetPenColor(), c.colour);
        EXPECT_EQ(kdc.ckGetLType(), c.ltype);
    }

    // Hidden pop-in entities do not print.
    env->kSetEnvPopinDisp(0);
    Probe popin(1, 1, attr(3), {0, 0}, {1, 0});
    popin.m_wFlag = _CZlEntAttr::POPIN;
    EXPECT_EQ(popin.ckPrintAttr(&kdc, &base, 1), 0);
    CKUi::sm_bFixPenColor = 1;
    EXPECT_EQ(popin.ckPrintAttr(&kdc, &base, 1), 0);
    CKUi::sm_bFixPenColor = 0;

    // Plot widths: pens print with their widths, paints with the thinnest pen.
    env->kSetEnvPlotPenSw(1);
    Probe line(1, 1, attr(3, 3), {0, 0}, {1, 0});
    ASSERT_EQ(line.ckPrintAttr(&kdc, &base, 1), 1);
    EXPECT_EQ(kdc.m_iPenWidth, int(env->kGetEnvPlotPenWd(2) * 4 + 0.5));
    EXPECT_GT(kdc.m_iPenWidth, 0);
    Probe paint(1, 26, attr(3, 3), {0, 0}, {1, 0});
    ASSERT_EQ(paint.ckPrintAttr(&kdc, &base, 1), 1);
    EXPECT_EQ(kdc.m_iPenWidth, 0);
    CKUi::sm_bFixPenColor = 1;
    ASSERT_EQ(paint._ckPrintAttrFixColor(&kdc, &base, 1), 1);
    EXPECT_EQ(kdc.m_iPlotPen, 0);
    ASSERT_EQ(line._ckPrintAttrFixColor(&kdc, &base, 1), 1);
    EXPECT_EQ(kdc.m_iPlotPen, 2);
    EXPECT_EQ(kdc.ckGetPenColor(), CKUi::sm_rgbsFix[2]);
}

TEST_F(PrintDb, LinesAreCutAroundClipTexts) {
    // A block without clip texts of its own prints before the line.
    auto* blk = new CZlBlock(root());
    static_cast<_CZlEntAttr&>(*blk) = attr(7);
    blk->m_vtIns = {0, 20};
    blk->thisGrp()->ckInc(new CZlLine(attr(4), {0, 20}, {5, 20}), 1, 0, nullptr);
    add(blk);
    add(new CZlLine(attr(2), {-10, 0}, {10, 0}));
    Probe* clip = probe(9, 10, 3, 1, {0, 0}, {0, 0.5});
    clip->m_clipHalf = 2; // box (-2, -2) - (2, 2): device x 392 - 408
    add(clip);
    print();
    const auto pieces = piecesOnRow(rec.records(), paper(2));
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& [from, to] : pieces)
        EXPECT_TRUE(to <= 392 || from >= 408) << from << " - " << to;
    EXPECT_EQ(pieces.front().first, 360);
    EXPECT_EQ(pieces.back().second, 440);
    // The surface's clip state is as it was before the print.
    EXPECT_EQ(kdc.m_pcClipStack, nullptr);
    EXPECT_EQ(kdc.m_bTextClip, 0);
    EXPECT_EQ(kdc.m_iDrawClipText, 3);
    EXPECT_EQ(kdc.thisEntGrp(), root());

    // Without clip texts the line prints whole.
    rec.clear();
    clip->m_clipHalf = 0;
    print();
    EXPECT_EQ(piecesOnRow(rec.records(), paper(2)), (std::vector<std::pair<LONG, LONG>>{{360, 440}}));
}

TEST_F(PrintDb, SelectedBlockPrintsAllItsMembers) {
    auto* blk = new CZlBlock(root());
    static_cast<_CZlEntAttr&>(*blk) = attr(7);
    blk->m_vtIns = {0, 0};
    blk->thisGrp()->ckInc(probe(1, 1), 1, 0, nullptr);
    blk->thisGrp()->ckInc(probe(2, 1), 1, 0, nullptr);
    select(add(blk));
    add(probe(3, 1));
    kdc.m_bSelOnly = 1;
    print();
    EXPECT_EQ(ids(drawn), (std::vector<int>{1, 2}));
    EXPECT_EQ(kdc.m_bSelOnly, 1);
}

TEST_F(PrintDb, EmptyGroupPrintsNothing) {
    EXPECT_EQ(print(), 1);
    EXPECT_TRUE(rec.records().empty());
}
