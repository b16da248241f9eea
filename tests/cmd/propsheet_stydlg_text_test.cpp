// The text and pointer style dialogs driven by control id: the font exchange over the map
// bytes, the text direction, the font rule, the marker length rule, style loads from files and
// that a dialog ended without OK leaves the caller's records as they were.

#include "propsheet_stydlg_support.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sty_mark_dialog.h"
#include "ui/dialogs/sty_text_dialog.h"
#include "ui/settings/profile_init.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

using namespace stytest;

namespace {

// Keeps the font and entity records, with their maps, that a text style dialog edits. The dialog
// receives only their addresses through point(), so the tests read its results straight from these
// members once run() returns.
class StyTextDialog : public StyDlgFixture {
protected:
    void SetUp() override {
        StyDlgFixture::SetUp();
        // This setting is static and would carry over into later tests, so the old value is kept
        // and put back in TearDown. The fixed 3 keeps the tests independent of what ran before.
        m_decA = CKUi::sm_nDecA;
        CKUi::sm_nDecA = 3;
        font.ckInitFontRef();
        font.m_iFont = 0;
    }
    void TearDown() override {
        CKUi::sm_nDecA = m_decA;
        StyDlgFixture::TearDown();
    }
    // Has to be called before run(), because the dialog works on these records through plain
    // pointers. The records belong to the fixture and outlive each dialog declared in a test.
    void point(CPdlgStyText& d) {
        d.m_pZlBase = base();
        d.m_pFont = &font;
        d.m_pFontMap = &fmap;
        d.m_pAttr = &ent;
        d.m_pAttrMap = &emap;
    }
    // Writes def as a style file of the given family: 4 for a text style, 7 for a pointer style.
    // The file lives in the fixture's temporary folder.
    QString styleFile(const CZlDef& def, int family, const QString& name) {
        const QString path = QDir(m_dir.path()).filePath(name);
        CkProfileInitValue writer(base());
        EXPECT_TRUE(writer.WriteData(const_cast<CZlDef*>(&def), path, family));
        return path;
    }
    _CZlFont font;
    _CZlFontMap fmap;
    _CZlEntAttr ent;
    _CZlEntAttrMAP emap;
    QTemporaryDir m_dir;
    int m_decA = 3;
};

TEST_F(StyTextDialog, FontExchangeOverMapBytes) {
    // Bit 0x80 without bit 0 shows the edit as undefined, so 0x80 is undefined but 0x81 is not.
    // Bit 0x40 disables the edit. A disabled but defined value still gets bit 0 on OK, turning
    // 0x40 into 0x41, while 0xC0 stays as it was.
    struct Row {
        BYTE by;
        bool undefined, enabled, written;
        BYTE after;
    } rows[] = {{0x00, false, true, true, 0x01},
                {0x80, true, true, false, 0x80},
                {0x81, false, true, true, 0x81},
                {0x40, false, false, false, 0x41},
                {0xC0, true, false, false, 0xC0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.by));
        font.m_dHeight = 4.0;
        font.m_dLinePitch = 1.5;
        std::memset(fmap.m_by, 0, sizeof fmap.m_by);
        fmap.m_by[_CZlFontMap::LINEPITCH] = r.by;
        CPdlgStyText d;
        point(d);
        run<CPdlgStyText>(d, [&](CPdlgStyText& w) {
            CqnEdit* e = edit(&w, 26790);
            EXPECT_EQ(bool(e->IsUnDefState()), r.undefined);
            EXPECT_EQ(e->isEnabled(), r.enabled);
            if (r.enabled) type(&w, 26790, QStringLiteral("2.5"));
            // Typing ends the undefined state.
            if (r.enabled) { EXPECT_FALSE(e->IsUnDefState()); }
            return IDOK;
        });
        // Only an enabled edit was typed into, so only there does 1.5 become 2.5. Typing also sets
        // bit 0, which turns 0x80 into 0x81.
        EXPECT_EQ(font.m_dLinePitch, r.enabled ? 2.5 : 1.5);
        EXPECT_EQ(fmap.m_by[_CZlFontMap::LINEPITCH], r.enabled ? BYTE(r.by | 1) : r.after);
    }
}

TEST_F(StyTextDialog, DirectionShownAndStored) {
    // The direction is stored as a unit vector and shown in degrees. (0.5, sqrt(0.75)) is the
    // cosine and sine of 60, and (0, -1) shows as -90 rather than 270.
    struct Row {
        double x, y;
        const char* shown;
    } rows[] = {{-1, 0, "180"}, {0, -1, "-90"}, {1, 0, "0"}, {0.5, std::sqrt(0.75), "60"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        font.m_vtDir = {r.x, r.y};
        std::memset(fmap.m_by, 0, sizeof fmap.m_by);
        CPdlgStyText d;
        point(d);
        run<CPdlgStyText>(d, [&](CPdlgStyText& w) {
            EXPECT_EQ(edit(&w, 7201)->text(), QString::fromLatin1(r.shown));
            return IDCANCEL;
        });
    }
    CPdlgStyText d;
    point(d);
    run<CPdlgStyText>(d, [&](CPdlgStyText& w) {
        type(&w, 7201, QStringLiteral("90"));
        return IDOK;
    });
    // The cosine of 90 degrees computed in doubles is about 6.123e-17, not zero. The two checks on
    // x pin that unrounded result, so code that snaps tiny components to 0 would fail here.
    EXPECT_NEAR(font.m_vtDir.x, 6.123e-17, 1e-19);
    EXPECT_NE(font.m_vtDir.x, 0.0);
    EXPECT_EQ(font.m_vtDir.y, 1.0);
    EXPECT_EQ(fmap.m_by[_CZlFontMap::DIR] & 1, 1);
}

TEST_F(StyTextDialog, FontRuleAndReferencePoint) {
    font.m_byPlace = 5;
    const double slant = font.m_dSlant;
    std::memset(fmap.m_by, 0, sizeof fmap.m_by);
    CPdlgStyText d;
    point(d);
    run<CPdlgStyText>(d, [&](CPdlgStyText& w) {
        // The combo counts from 0 and the stored place from 1, so place 5 selects entry 4.
        EXPECT_EQ(combo(&w, 7073)->currentIndex(), 4);
        for (int id : {7041, 7042}) EXPECT_FALSE(item(&w, id)->isEnabled()) << id;
        for (int id : {26785, 7200, 26660}) EXPECT_TRUE(item(&w, id)->isEnabled()) << id;
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("stydlg_text.png"))));
        // Any other font: the reverse, and the disabled values are not written.
        if (combo(&w, 26653)->count() > 1) {
            // The slant is typed before the font is changed, because the change disables this
            // edit. The 100 is then still in the control at OK, and the slant check at the end
            // shows that it was not stored. With only one font in the list the whole step is
            // skipped.
            type(&w, 7200, QStringLiteral("100"));
            pick(&w, 26653, 1);
            for (int id : {7041, 7042}) EXPECT_TRUE(item(&w, id)->isEnabled()) << id;
            for (int id : {26785, 7200, 26660}) EXPECT_FALSE(item(&w, id)->isEnabled()) << id;
        }
        return IDOK;
    });
    EXPECT_EQ(font.m_byPlace, 5);
    EXPECT_EQ(font.m_dSlant, slant);
}

TEST_F(StyTextDialog, LoadThenCancelChangesNothingAndWholeLoadOffersAllItems) {
    CZlDef def(*base()->thisDef());
    // These two values are followed through the load: 7.5 arrives as the font height and 9 as the
    // reference point.
    def.ckGetDefText()->m_dVal[0] = 7.5;
    def.ckGetDefText()->m_byKind = 9;
    const QString textFile = styleFile(def, 4, QStringLiteral("t.Te13"));
    std::memset(fmap.m_by, 0, sizeof fmap.m_by);
    // Cancel runs first and must leave the records unchanged, so the OK pass starts from the same
    // state and its new values can come only from its own load.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        font.ckInitFontRef();
        font.m_iFont = 0;
        const auto before = std::vector{bytesOf(font), bytesOf(fmap), bytesOf(ent), bytesOf(emap)};
        CPdlgStyText d;
        point(d);
        run<CPdlgStyText>(d, [&](CPdlgStyText& w) {
            // An empty path makes the chooser answer as cancelled. The braces matter: with round
            // brackets this line would declare a function. The second chooser is stacked on this
            // one and they are destroyed in reverse order, so each puts back the handler it found.
            StyChosenFile cancelled{QString()};
            command(&w, CPdlgStyBase::ID_STYLE_LOAD_ALL);
            StyChosenFile f(textFile);
            command(&w, CPdlgStyBase::ID_STYLE_LOAD);
            // A cancelled whole load leaves the flag cleared: the next plain load offers text files.
            EXPECT_EQ(cancelled.requests.size(), 1u);
            EXPECT_EQ(f.requests.size(), 1u);
            // The suffix offered shows which family the dialog asked for. The case is ignored
            // because the file itself is named with "Te13".
            if (!f.requests.empty()) { EXPECT_TRUE(f.requests[0].defaultSuffix.compare(QStringLiteral("te13"), Qt::CaseInsensitive) == 0); }
            EXPECT_EQ(edit(&w, 26788)->text(), QStringLiteral("7.5"));
            return button;
        });
        if (button == IDCANCEL) {
            EXPECT_EQ((std::vector{bytesOf(font), bytesOf(fmap), bytesOf(ent), bytesOf(emap)}), before);
        } else {
            EXPECT_EQ(font.m_dHeight, 7.5);
            EXPECT_EQ(font.m_byPlace, 9);
        }
    }
}

// ---- the pointer style dialog ----

class StyMarkDialog : public StyTextDialog {
protected:
    // Hides the base class's point() and adds the pointer record and its map. It is not virtual:
    // the overload is chosen by the static type, so a CPdlgStyMark has to be passed as such.
    void point(CPdlgStyMark& d) {
        d.m_pZlBase = base();
        d.m_pFont = &font;
        d.m_pFontMap = &fmap;
        d.m_pAttr = &ent;
        d.m_pAttrMap = &emap;
        d.m_pPtrAttr = &ptr;
        d.m_pPtrMap = &pmap;
    }
    _CZlPointrerAttr ptr;
    _CZlPointerMap pmap;
};

TEST_F(StyMarkDialog, MarkerLengthRule) {
    // The length starts below the size, 3 against 5, so the rule that it may not be smaller has
    // something to correct.
    ptr.m_dSize2 = 5.0;
    ptr.m_dSize3 = 3.0;
    ptr.m_byKind2 = 0;
    CPdlgStyMark d;
    point(d);
    // Set before the run, so a message box raised while the dialog is open gets an OK instead of
    // waiting for a person.
    answerBoxes(IDOK);
    run<CPdlgStyMark>(d, [&](CPdlgStyMark& w) {
        EXPECT_TRUE(item(&w, 7282)->isEnabled());
        pick(&w, 7077, 7);
        EXPECT_FALSE(item(&w, 7282)->isEnabled());
        pick(&w, 7077, 2);
        EXPECT_TRUE(item(&w, 7282)->isEnabled());
        // Focusing the length raises it to the size.
        edit(&w, 7282)->setFocus();
        spin(0);
        EXPECT_EQ(edit(&w, 7282)->text(), QStringLiteral("5"));
        // Less than the size is refused.
        type(&w, 7282, QStringLiteral("4"));
        // The typed 4 is judged when the focus leaves the edit, so the test moves it to another
        // control. The text then returns to 5.
        edit(&w, 7280)->setFocus();
        spin(0);
        EXPECT_EQ(edit(&w, 7282)->text(), QStringLiteral("5"));
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("stydlg_mark.png"))));
        return IDOK;
    });
    EXPECT_EQ(ptr.m_dSize3, 5.0);
    EXPECT_EQ(ptr.m_byKind2, 2);
    EXPECT_EQ(pmap.m_by[_CZlPointerMap::SIZE3] & 1, 1);
}

TEST_F(StyMarkDialog, MarkerLengthRaisedOnOk) {
    ptr.m_dSize2 = 5.0;
    ptr.m_dSize3 = 3.0;
    CPdlgStyMark d;
    point(d);
    // Nothing is focused or typed here, so the raise from 3 to 5 has to come from OK itself and
    // not from the focus rule tested above.
    run<CPdlgStyMark>(d, [](CPdlgStyMark&) { return IDOK; });
    EXPECT_EQ(ptr.m_dSize3, 5.0);
}

TEST_F(StyMarkDialog, PlainLeadersDisableTheMarkerControls) {
    // The map is prepared before the dialog is created, since its bytes decide which controls are
    // enabled.
    pmap.ckInit_CZlLlin(0);
    ptr.m_byTermKind = 1;
    ptr.m_dTermSize = 2.0;
    const _CZlPointrerAttr before = ptr;
    CPdlgStyMark d;
    point(d);
    run<CPdlgStyMark>(d, [&](CPdlgStyMark& w) {
        for (int id : {7280, 7282, 7077, 7043}) EXPECT_FALSE(item(&w, id)->isEnabled()) << id;
        for (int id : {7078, 7279}) EXPECT_TRUE(item(&w, id)->isEnabled()) << id;
        return IDOK;
    });
    // Values behind disabled controls must come through OK unchanged. The enabled terminator kind
    // is marked as set in the map even though nobody touched it.
    EXPECT_EQ(ptr.m_dSize2, before.m_dSize2);
    EXPECT_EQ(ptr.m_byKind2, before.m_byKind2);
    EXPECT_EQ(pmap.m_by[_CZlPointerMap::TERM_KIND] & 1, 1);
    EXPECT_EQ(ptr.m_dSize3, before.m_dSize3);
}

TEST_F(StyMarkDialog, WholeLoadTakesColoursOnlyOnOk) {
    CZlDef def(*base()->thisDef());
    ZlDefPointer* p = def.ckGetDefPointer();
    // The pointer's colour and pen go to the entity's first pair and the text's to the second, so
    // pens 5 and 4 end up in m_byPen1 and m_byPen2. m_dV5 = 9 becomes the marker size.
    p->m_mcColorPtr = MCOLOR(6);
    p->m_byPenPtr = 5;
    p->m_mcColorTx = MCOLOR(7);
    p->m_byPenTx = 4;
    p->m_dV5 = 9.0;
    const QString file = styleFile(def, 7, QStringLiteral("p.Pt13"));
    ent.m_byPen1 = 1;
    ent.m_byPen2 = 1;
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        const auto before = std::vector{bytesOf(ent), bytesOf(emap), bytesOf(ptr), bytesOf(pmap)};
        CPdlgStyMark d;
        point(d);
        run<CPdlgStyMark>(d, [&](CPdlgStyMark& w) {
            StyChosenFile f(file);
            command(&w, CPdlgStyBase::ID_STYLE_LOAD_ALL);
            EXPECT_EQ(f.requests.size(), 1u);
            // The size edit already shows the loaded 9 while the entity still has its old pen 1.
            // The dialog therefore holds loaded colours and pens back until OK, which is what lets
            // Cancel drop them.
            EXPECT_EQ(ent.m_byPen1, 1);
            EXPECT_EQ(edit(&w, 7280)->text(), QStringLiteral("9"));
            return button;
        });
        if (button == IDCANCEL) {
            // The entity is not reset between passes, so the OK pass relies on Cancel having left
            // pen 1 in place.
            EXPECT_EQ((std::vector{bytesOf(ent), bytesOf(emap), bytesOf(ptr), bytesOf(pmap)}), before);
            continue;
        }
        EXPECT_EQ(ent.m_byPen1, 5);
        EXPECT_EQ(ent.m_byPen2, 4);
        EXPECT_EQ(ent.m_mcColor1, MCOLOR(6));
        EXPECT_EQ(emap.m_by[_CZlEntAttrMAP::PEN1] & 1, 1);
        EXPECT_EQ(ptr.m_dSize2, 9.0);
    }
}

} // namespace
