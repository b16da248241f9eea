// The dimension style dialogs driven by control id: the records and maps they show and write,
// the spacing and scale entries, the terminator labels, style loads from files, and that a
// dialog ended without OK leaves every record and map byte as it was.

#include "propsheet_stydlg_support.h"
#include "propsheet_support.h"

#include "cmd/pages/prop_pg_curve.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/oval.h"
#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/kit/qn_message_box.h"
#include "ui/settings/profile_init.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

#include <cmath>
#include <random>

using namespace stytest;

namespace {

// The records a caller hands the dimension dialogs.
struct DimRecs {
    CZlDimExAttr attr;
    // Maps hold one state byte per item. In the dimension and font maps 0x80 without 0x01 means
    // undefined, 0x40 disables the control, and OK sets 0x01 on items it takes.
    _CZlDimExMap map;
    _CZlFont font;
    _CZlFontMap fmap;
    _CZlEntAttr ent;
    _CZlEntAttrMAP emap;

    // Fills the records with a known start state. The attribute values differ from those in
    // changedDefaults(), for example pens 2 and 3 against 7 and 8, so a test can tell whether a
    // load reached them.
    explicit DimRecs(CZlBase* base) {
        attr.ckLoadDef(0, base);
        // All zero means that no item starts undefined or disabled; tests set single bytes
        // afterwards.
        std::memset(map.m_by, 0, sizeof map.m_by);
        font.ckInitFontRef();
        font.m_iFont = 0;
        ent.m_mcColor1 = MCOLOR(3);
        ent.m_mcColor2 = MCOLOR(4);
        ent.m_byPen1 = 2;
        ent.m_byPen2 = 3;
        ent.m_byColorC = 18;
        ent.m_wLayer = 5;
    }
    // The dialog receives addresses, not copies, so the records must outlive its run. Being a
    // template, it serves both dialog forms.
    template <class D>
    void point(D& d, CZlBase* base) {
        d.m_pZlBase = base;
        d.m_pDimExAttr = &attr;
        d.m_pDimExMap = &map;
        d.m_pFont = &font;
        d.m_pFontMap = &fmap;
        d.m_pAttr = &ent;
        d.m_pAttrMap = &emap;
    }
    // Takes the raw bytes of all six records, so comparing two snapshots also catches a write to a
    // field that no test names.
    std::vector<std::vector<unsigned char>> snapshot() const {
        return {bytesOf(attr), bytesOf(map), bytesOf(font), bytesOf(fmap), bytesOf(ent), bytesOf(emap)};
    }
};

// Runs the dialogs with fixed decimal settings and supplies style files whose values differ from
// the drawing's.
class StyDimDialog : public StyDlgFixture {
protected:
    void SetUp() override {
        StyDlgFixture::SetUp();
        // The decimal counts are static and shared by the whole process. They are saved here and
        // put back in TearDown, so a test may change them freely without affecting others.
        m_decL = CKUi::sm_nDecL;
        m_decA = CKUi::sm_nDecA;
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
    }
    void TearDown() override {
        CKUi::sm_nDecL = m_decL;
        CKUi::sm_nDecA = m_decA;
        StyDlgFixture::TearDown();
    }
    // A style file of the family (5 dimensions, 0 all items) written from def.
    QString styleFile(const CZlDef& def, int family) {
        // Family 0 gets the all-items name and any other value the dimension name. A failed write
        // is recorded as a test failure, but the path is returned all the same.
        const QString name = family == 0 ? QStringLiteral("all.De13") : QStringLiteral("dim.Di13");
        const QString path = QDir(m_dir.path()).filePath(name);
        CkProfileInitValue writer(base());
        // The const_cast is needed because WriteData takes a non-const pointer.
        EXPECT_TRUE(writer.WriteData(const_cast<CZlDef*>(&def), path, family));
        return path;
    }
    // Defaults whose dimension values and attributes all differ from the drawing's.
    CZlDef changedDefaults() {
        // Works on a copy, so the drawing's own defaults stay as they are and differ from what the
        // style file will hold.
        CZlDef def(*base()->thisDef());
        tagTvDefDIM* dim = def.ckGetDefDim();
        dim->m_dVal[0] = 10.0;  // spacing
        dim->m_dVal[1] = 7.25;  // dimension distance
        dim->m_dV3 = 4.5;       // terminator length
        dim->m_byV4 = 3;        // terminator kind
        dim->m_byV6 = 4;        // leader terminator
        dim->m_mcColor = MCOLOR(6);
        dim->m_byPen = 7;
        // The scale is stored as text; after a load the tests expect both this text and the value
        // 0.25 in the record.
        std::strcpy(dim->m_szValue, "1/4");
        ZlDefDimTx* tx = def.ckGetDefDimTx();
        tx->m_mcColor = MCOLOR(5);
        tx->m_byPen = 8;
        tx->m_dVal[0] = 3.5;
        // Mode and colour number are what separate an all-items file from a dimension file: they
        // come through a whole load of the former as the CLINE flag and the value 21.
        def.ckSetDefRCMode(2);
        def.ckSetDefColorC(21);
        return def;
    }
    QTemporaryDir m_dir;
    int m_decL = 3, m_decA = 3;
};

TEST_F(StyDimDialog, TerminatorLabelsFollowTheDirectionByte) {
    struct Row {
        BYTE dir;
        const char16_t* first;
        const char16_t* aux;
    } rows[] = {
        {0xF0, u"第一端末記号(&1)：", u"第二補助線(&4)："},
        {0x22, u"上端末記号(&1)：", u"下補助線(&4)："},
        {0x02, u"第一端末記号(&1)：", u"第二補助線(&4)："},
        {0x00, u"左端末記号(&1)：", u"右補助線(&4)："},
        {0x11, u"左端末記号(&1)：", u"右補助線(&4)："},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.dir));
        DimRecs recs(base());
        CPdlgStyDim d;
        recs.point(d, base());
        d.m_byDimDir = r.dir;
        run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            EXPECT_EQ(qobject_cast<QLabel*>(item(&w, 7386))->text(), QString::fromUtf16(r.first));
            EXPECT_EQ(qobject_cast<QLabel*>(item(&w, 7390))->text(), QString::fromUtf16(r.aux));
            // The labels are settled once the dialog is up, so cancelling is enough.
            return IDCANCEL;
        });
    }
}

TEST_F(StyDimDialog, SpacingEntryForms) {
    struct Row {
        double spacing, delta;
        int cmdOK;
        // The text the entry must show on opening: a delta takes the form "*+2.5" even where the
        // command form is off, while a delta as small as 5e-7 counts as none and the plain spacing
        // 8 is shown.
        const char* shown;
        const char* typed;   // null: OK without typing
        double wantSpacing, wantDelta;
        // A number marks just one of the two: byte 1 for a spacing, byte 2 for a delta. "*-2"
        // therefore leaves the spacing at 8 and marks byte 2, "12.5" marks byte 1, and a command
        // such as "a12" marks neither.
        BYTE bits1, bits2;   // 0x01 of map bytes 1 and 2 after OK
        int spaceCmd;
        bool okTaken;
    } rows[] = {
        {8.0, 2.5, 0, "*+2.5", nullptr, 8.0, 2.5, 0, 1, 0, true},
        {8.0, 0.0, 0, "8", nullptr, 8.0, 0.0, 1, 0, 0, true},
        {8.0, 5e-7, 0, "8", nullptr, 8.0, 5e-7, 1, 0, 0, true},
        {8.0, 0.0, 1, "8", "*-2", 8.0, -2.0, 0, 1, 0, true},
        {8.0, 0.0, 1, "8", "*+2.5", 8.0, 2.5, 0, 1, 0, true},
        {8.0, 0.0, 1, "8", "a12", 8.0, 0.0, 0, 0, 1, true},
        {8.0, 0.0, 1, "8", "12.5", 12.5, 0.0, 1, 0, 0, true},
        // Without the command form the entry is a plain number: "a12" is refused.
        {8.0, 0.0, 0, "8", "a12", 8.0, 0.0, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.shown) + " / " + (r.typed ? r.typed : "-"));
        DimRecs recs(base());
        recs.attr.m_dSpacing = r.spacing;
        recs.attr.m_dSpacingDelta = r.delta;
        CPdlgStyDim d;
        recs.point(d, base());
        d.m_bSpaceCmdOK = r.cmdOK;
        // Taken after the row's values are filled in, so it is exactly what the dialog was given.
        const auto before = recs.snapshot();
        const int result = run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            EXPECT_EQ(edit(&w, 26797)->text(), QString::fromLatin1(r.shown));
            if (r.typed) type(&w, 26797, QString::fromLatin1(r.typed));
            return IDOK;
        });
        // When the entry is refused, run() gives IDCANCEL although the callback asked for OK, and
        // the records must then match the snapshot.
        EXPECT_EQ(result, r.okTaken ? IDOK : IDCANCEL);
        if (!r.okTaken) {
            EXPECT_EQ(recs.snapshot(), before);
            continue;
        }
        EXPECT_DOUBLE_EQ(recs.attr.m_dSpacing, r.wantSpacing);
        // The 5e-7 row expects its delta back unchanged: it is ignored for display but not cleared
        // to 0.
        EXPECT_DOUBLE_EQ(recs.attr.m_dSpacingDelta, r.wantDelta);
        EXPECT_EQ(recs.map.m_by[1] & 1, r.bits1);
        EXPECT_EQ(recs.map.m_by[2] & 1, r.bits2);
        EXPECT_EQ(d.m_bSpaceCmd, r.spaceCmd);
        if (r.spaceCmd) { EXPECT_EQ(d.m_strSpace, QStringLiteral("a12")); }
    }
}

TEST_F(StyDimDialog, LeaderTerminatorAndInvertedCombos) {
    struct Row {
        BYTE leader;
        int shown;
        // Values 1 and 2 share list entry 1, and OK writes that entry back as 1. A record holding
        // 2 thus becomes 1 even if the combo is not touched; 3 and 4 survive the round trip.
        BYTE stored;
    } rows[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 3}, {4, 3, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.leader));
        DimRecs recs(base());
        recs.attr.m_byLeaderTerm = r.leader;
        recs.attr.m_byTermInside = 1;
        recs.attr.m_byZeroOmit = 0;
        CPdlgStyDim d;
        recs.point(d, base());
        run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            EXPECT_EQ(combo(&w, 7046)->currentIndex(), r.shown);
            EXPECT_EQ(combo(&w, 7046)->currentText(), combo(&w, 7046)->itemText(r.shown));
            // Both combos run opposite to their bytes' names: the inside byte 1 and the omit byte
            // 0 select the texts checked here.
            EXPECT_EQ(combo(&w, 7049)->currentText(), QStringLiteral("内寸"));
            EXPECT_EQ(combo(&w, 7043)->currentText(), QStringLiteral("表示"));
            return IDOK;
        });
        EXPECT_EQ(recs.attr.m_byLeaderTerm, r.stored);
        // The bit is set although nobody touched the combo, since OK takes every defined item.
        EXPECT_EQ(recs.map.m_by[17] & 1, 1);
    }
}

TEST_F(StyDimDialog, MapBytesGiveUndefinedAndDisabledStates) {
    struct Row {
        BYTE by;
        bool undefined, enabled;
        // The byte after OK. An undefined item keeps its byte, so 0x80 and 0xC0 stay; a defined
        // one gains 0x01, so 0x00 becomes 0x01 and 0x40 becomes 0x41, even while its control is
        // disabled.
        BYTE after;
    } rows[] = {{0x00, false, true, 0x01}, {0x80, true, true, 0x80}, {0x81, false, true, 0x81},
                {0x40, false, false, 0x41}, {0xC0, true, false, 0xC0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.by));
        DimRecs recs(base());
        recs.attr.m_dDimDistance = 3.0;
        // The same byte goes into the dimension map and the font map, so each row tests one edit
        // from each record.
        recs.map.m_by[0] = r.by;
        recs.fmap.m_by[_CZlFontMap::HEIGHT] = r.by;
        CPdlgStyDim d;
        recs.point(d, base());
        run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            for (int id : {26798, 26788}) {
                EXPECT_EQ(bool(edit(&w, id)->IsUnDefState()), r.undefined) << id;
                EXPECT_EQ(edit(&w, id)->isEnabled(), r.enabled) << id;
            }
            return IDOK;
        });
        EXPECT_EQ(recs.map.m_by[0], r.after);
        EXPECT_EQ(recs.fmap.m_by[_CZlFontMap::HEIGHT], r.after);
        // Whatever the state byte, passing through the dialog untouched must not alter the value.
        EXPECT_EQ(recs.attr.m_dDimDistance, 3.0);
    }
}

TEST_F(StyDimDialog, RejectedScaleReturnsToItsText) {
    DimRecs recs(base());
    recs.attr.m_dScale = 0.5;
    std::strcpy(recs.attr.m_szScale, "1/2");
    CPdlgStyDim d;
    recs.point(d, base());
    // Set before the run, so that any message box raised by the rejected entries is answered and
    // cannot hold up the test.
    answerBoxes(IDOK);
    run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
        EXPECT_EQ(edit(&w, 26792)->text(), QStringLiteral("1/2"));
        for (const char* bad : {"0", "20000", "x"}) {
            type(&w, 26792, QString::fromLatin1(bad));
            // Moving the focus away is what makes the scale edit check its text. Zero, a number
            // that is too large and a non-number must each bring back "1/2".
            edit(&w, 26788)->setFocus();
            spin(0);
            EXPECT_EQ(edit(&w, 26792)->text(), QStringLiteral("1/2")) << bad;
        }
        // No focus change follows, so OK itself has to take the pending text and store it as both
        // "1/8" and 0.125.
        type(&w, 26792, QStringLiteral("1/8"));
        return IDOK;
    });
    EXPECT_DOUBLE_EQ(recs.attr.m_dScale, 0.125);
    EXPECT_STREQ(recs.attr.m_szScale, "1/8");
}

TEST_F(StyDimDialog, ScaleTextCutAtCharacterBoundary) {
    struct Row {
        int half, wide;
        // The text may take 254 bytes and the wide character takes two. One narrow and 127 wide
        // need 255, and cutting at 254 would split the last, so 253 remain; two narrow and 126
        // wide fit exactly.
        int bytes;
    } rows[] = {{1, 127, 253}, {0, 127, 254}, {254, 0, 254}, {255, 3, 254}, {2, 126, 254}, {3, 126, 253}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.half * 1000 + r.wide);
        CZlDimExAttr a;
        const QString text = QString(r.half, u'1') + QString(r.wide, QChar(u'寸'));
        _kSetDimScaleText(a, text);
        EXPECT_EQ(int(std::strlen(a.m_szScale)), r.bytes);
        // The text read back is a prefix of whole characters.
        EXPECT_TRUE(text.startsWith(_kDimScaleText(a)));
    }
}

TEST_F(StyDimDialog, CancelAfterLoadsOrFailedValidationChangesNothing) {
    CZlDef def = changedDefaults();
    const QString dimFile = styleFile(def, 5);
    const QString allFile = styleFile(def, 0);
    ASSERT_FALSE(dimFile.isEmpty());
    struct Row {
        const char* name;
        // Each action changes the open dialog in its own way; the loop then cancels and expects
        // all records byte for byte as before.
        std::function<void(CPdlgStyDim&)> act;
    } rows[] = {
        {"load", [&](CPdlgStyDim& w) {
             StyChosenFile f(dimFile);
             command(&w, CPdlgStyBase::ID_STYLE_LOAD);
             // Proves that the load did reach the dialog, so the cancel has something to throw
             // away.
             EXPECT_EQ(edit(&w, 26798)->text(), QStringLiteral("7.25"));
         }},
        {"whole load", [&](CPdlgStyDim& w) {
             StyChosenFile f(allFile);
             command(&w, CPdlgStyBase::ID_STYLE_LOAD_ALL);
         }},
        {"failed OK", [&](CPdlgStyDim& w) {
             // The 9 is valid and the -1 is not. The failed OK must leave the dialog open without
             // having already written the 9 to the record.
             type(&w, 26798, QStringLiteral("9"));
             edit(&w, 26788)->setText(QStringLiteral("-1"));
             tvui::SendMessage(&w, WM_COMMAND, WPARAM(IDOK), 0);
             spin(0);
             EXPECT_TRUE(w.isVisible());
         }},
        {"load then failed OK", [&](CPdlgStyDim& w) {
             // The loaded attributes are waiting for OK here, so an OK that fails on "abc" must
             // not let them through either.
             StyChosenFile f(allFile);
             command(&w, CPdlgStyBase::ID_STYLE_LOAD_ALL);
             edit(&w, 26787)->setText(QStringLiteral("abc"));
             tvui::SendMessage(&w, WM_COMMAND, WPARAM(IDOK), 0);
             spin(0);
         }},
    };
    answerBoxes(IDOK);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DimRecs recs(base());
        recs.attr.m_dDimDistance = 2.0;
        CPdlgStyDim d;
        recs.point(d, base());
        d.m_bStyleMenu = 1;
        const auto before = recs.snapshot();
        const int result = run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            r.act(w);
            return IDCANCEL;
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(recs.snapshot(), before);
    }
}

TEST_F(StyDimDialog, WholeLoadKeepsAttributesUntilOk) {
    CZlDef def = changedDefaults();
    const QString allFile = styleFile(def, 0);
    const QString dimFile = styleFile(def, 5);
    struct Row {
        const char* name;
        QString file;
        bool whole;
        // Whether colour number and mode arrive as well. That takes a whole load from an all-items
        // file: the dimension file brings pens and colours only, and a plain load brings no
        // attributes at all.
        bool modeTaken;
    } rows[] = {{"whole, all items", allFile, true, true},
                {"whole, dimension file", dimFile, true, false},
                {"plain load", allFile, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DimRecs recs(base());
        // Not in the style files: these keep their values.
        recs.attr.m_dShiftLineHeight = 1.5;
        recs.attr.m_dBreakValue = 2.5;
        recs.attr.m_byExtLineStart = 0;
        recs.attr.m_byExtLineEnd = 1;
        recs.attr.m_dSpacingDelta = 0.75;
        CPdlgStyDim d;
        recs.point(d, base());
        const int result = run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            StyChosenFile f(r.file);
            command(&w, r.whole ? CPdlgStyBase::ID_STYLE_LOAD_ALL : CPdlgStyBase::ID_STYLE_LOAD);
            // The load must ask for a file just once.
            EXPECT_EQ(f.requests.size(), 1u);
            // Nothing reaches the caller's attributes before OK.
            EXPECT_EQ(recs.ent.m_byPen1, 2);
            EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::PEN1], 0);
            // Six decimals after a load.
            EXPECT_EQ(edit(&w, 26797)->text(), QStringLiteral("10.000000"));
            return IDOK;
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(recs.attr.m_dShiftLineHeight, 1.5);
        EXPECT_EQ(recs.attr.m_dBreakValue, 2.5);
        EXPECT_EQ(recs.attr.m_dSpacingDelta, 0.75);
        EXPECT_EQ(recs.attr.m_dSpacing, 10.0);
        EXPECT_EQ(recs.attr.m_byExtLineStart, 0);
        EXPECT_EQ(recs.attr.m_byExtLineEnd, 1);
        EXPECT_EQ(recs.attr.m_dDimDistance, 7.25);
        EXPECT_EQ(recs.attr.m_byLeaderTerm, 4);
        EXPECT_EQ(recs.attr.m_byTermStart, 3);
        EXPECT_STREQ(recs.attr.m_szScale, "1/4");
        EXPECT_DOUBLE_EQ(recs.attr.m_dScale, 0.25);
        EXPECT_DOUBLE_EQ(recs.font.m_dHeight, 3.5);
        // Pens and colours follow the kind of load, not the kind of file: both whole rows give 7
        // and 8, the plain load keeps 2 and 3.
        EXPECT_EQ(recs.ent.m_byPen1, r.whole ? 7 : 2);
        EXPECT_EQ(recs.ent.m_byPen2, r.whole ? 8 : 3);
        EXPECT_EQ(recs.ent.m_mcColor1, MCOLOR(r.whole ? 6 : 3));
        EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::PEN1] & 1, r.whole ? 1 : 0);
        EXPECT_EQ(recs.ent.m_byColorC, r.modeTaken ? 21 : 18);
        // CLINE is the lowest bit of the flag word, so the masked result can be compared with 1
        // directly.
        EXPECT_EQ(recs.ent.m_wFlag & _CZlEntAttr::CLINE, r.modeTaken ? 1 : 0);
        EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::COLORC] & 1, r.modeTaken ? 1 : 0);
    }
}

TEST_F(StyDimDialog, ResetBringsBackTheMapsAndDropsAWholeLoad) {
    CZlDef def = changedDefaults();
    const QString allFile = styleFile(def, 0);
    DimRecs recs(base());
    // Starts the distance as undefined. The load gives it a value, and the reset must make it
    // undefined again.
    recs.map.m_by[0] = 0x80;
    CPdlgStyDim d;
    recs.point(d, base());
    run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
        StyChosenFile f(allFile);
        command(&w, CPdlgStyBase::ID_STYLE_LOAD_ALL);
        EXPECT_FALSE(edit(&w, 26798)->IsUnDefState());
        command(&w, CPdlgStyBase::ID_STYLE_RESET);
        EXPECT_TRUE(edit(&w, 26798)->IsUnDefState());
        return IDOK;
    });
    // The OK after the reset writes no pen, which shows that the reset also discarded the
    // attributes waiting from the whole load.
    EXPECT_EQ(recs.ent.m_byPen1, 2);
    EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::PEN1], 0);
    EXPECT_EQ(recs.map.m_by[0], 0x80);
}

TEST_F(StyDimDialog, EnterInsideTheDialogMovesOnAndRestoresAfterwards) {
    DimRecs recs(base());
    CPdlgStyDim d;
    recs.point(d, base());
    // The message that edits send for Enter is one static shared by all edits. The dialog sets it
    // to 0 for its run and must put the earlier value back, or edits on open pages would lose
    // their Enter handling.
    const UINT before = CqnEditMsg::sm_MsgEntKey;
    run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
        EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, 0u);
        type(&w, 26788, QStringLiteral("7"));
        QTest::keyClick(edit(&w, 26788), Qt::Key_Return);
        spin(0);
        // The entry was taken and the focus went on; the dialog is still open.
        EXPECT_TRUE(w.isVisible());
        EXPECT_NE(w.focusWidget(), edit(&w, 26788));
        return IDOK;
    });
    EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, before);
    EXPECT_EQ(recs.font.m_dHeight, 7.0);
}

TEST_F(StyDimDialog, WithoutRecordsOkClosesAndWritesNothing) {
    DimRecs recs(base());
    CPdlgStyDim d;
    recs.point(d, base());
    // The other five pointers stay valid, so the snapshot would show a write made through them
    // despite the missing record.
    d.m_pDimExAttr = nullptr;
    const auto before = recs.snapshot();
    EXPECT_EQ(run<CPdlgStyDim>(d, [](CPdlgStyDim&) { return IDOK; }), IDOK);
    EXPECT_EQ(recs.snapshot(), before);
}

TEST_F(StyDimDialog, StyleMenuOnTheRightButton) {
    for (int menuOn : {0, 1}) {
        SCOPED_TRACE(menuOn);
        DimRecs recs(base());
        recs.map.m_by[0] = 0x80;
        CPdlgStyDim d;
        recs.point(d, base());
        d.m_bStyleMenu = menuOn;
        QStringList shown;
        // The handler answers every menu with the reset command and notes the entries. With the
        // menu off it must not be reached, so the list stays empty and the typed 6 stays.
        plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
            if (auto* m = qobject_cast<QMenu*>(r.menu))
                for (QAction* a : m->actions()) shown << a->text();
            return CPdlgStyBase::ID_STYLE_RESET;
        });
        run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
            // Typing makes the undefined entry defined, so the effect of a reset can be seen.
            type(&w, 26798, QStringLiteral("6"));
            EXPECT_FALSE(edit(&w, 26798)->IsUnDefState());
            QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(w.width() / 2, w.height() - 4));
            spin(0);
            // The reset loads the dimension distance again, undefined as the map says.
            EXPECT_EQ(bool(edit(&w, 26798)->IsUnDefState()), menuOn == 1);
            return IDCANCEL;
        });
        // Restored before the checks, since the handler refers to the local list.
        plat::setPopupMenuHandler(std::move(previous));
        if (menuOn) {
            EXPECT_EQ(shown, (QStringList{QStringLiteral("ｽﾀｲﾙ全読込"), QStringLiteral("ｽﾀｲﾙ読込"), QStringLiteral("元に戻す")}));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

TEST_F(StyDimDialog, UntouchedValuesKeepFullPrecisionAtEveryScale) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 rng(92);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // Enough decimals that every value shows at least three digits.
        CKUi::sm_nDecL = scale < 1.0 ? 6 : 3;
        for (int k = 0; k < 3; ++k) {
            std::uniform_real_distribution<double> u(0.1 * scale, 9.9 * scale);
            SCOPED_TRACE(scale);
            DimRecs recs(base());
            recs.attr.m_dDimDistance = u(rng);
            recs.attr.m_dOvershoot = u(rng);
            recs.attr.m_dTermLength = u(rng);
            // The extra 1e-9 is too small for the displayed decimals, so reading the value back
            // from its text would lose it.
            recs.attr.m_dSlantAngle = 0.3 + 1e-9;
            recs.font.m_dHeight = u(rng);
            recs.font.m_dSlant = 1.2 + 1e-9;
            const CZlDimExAttr attrBefore = recs.attr;
            const _CZlFont fontBefore = recs.font;
            // Both forms run on the same records one after the other and are compared with the
            // copies made before either. The casts give the list a single element type.
            for (auto* dialog : {static_cast<CPdlgStyDim*>(new CPdlgStyDim), static_cast<CPdlgStyDim*>(new CPdlgStyDim2)}) {
                // Owns the dialog for this round and deletes it through the base class, which
                // therefore needs a virtual destructor.
                std::unique_ptr<CPdlgStyDim> d(dialog);
                recs.point(*d, base());
                EXPECT_EQ(run<CPdlgStyDim>(*d, [](CPdlgStyDim&) { return IDOK; }), IDOK);
                // Compared exactly, without tolerance: an untouched edit must leave the stored
                // number alone instead of writing its rounded text back.
                EXPECT_EQ(recs.attr.m_dDimDistance, attrBefore.m_dDimDistance);
                EXPECT_EQ(recs.attr.m_dOvershoot, attrBefore.m_dOvershoot);
                EXPECT_EQ(recs.attr.m_dTermLength, attrBefore.m_dTermLength);
                EXPECT_EQ(recs.attr.m_dSlantAngle, attrBefore.m_dSlantAngle);
                EXPECT_EQ(recs.font.m_dSlant, fontBefore.m_dSlant);
                EXPECT_EQ(recs.font.m_dHeight, fontBefore.m_dHeight);
            }
        }
    }
}

TEST_F(StyDimDialog, StrokeFontRuleAndShot) {
    DimRecs recs(base());
    CPdlgStyDim d;
    recs.point(d, base());
    run<CPdlgStyDim>(d, [&](CPdlgStyDim& w) {
        // DimRecs sets the font number to 0. With that font two of the controls are off while the
        // other two remain usable.
        EXPECT_FALSE(item(&w, 7041)->isEnabled());
        EXPECT_FALSE(item(&w, 7042)->isEnabled());
        EXPECT_TRUE(item(&w, 26785)->isEnabled());
        EXPECT_TRUE(item(&w, 7200)->isEnabled());
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("stydlg_dim.png"))));
        return IDCANCEL;
    });
}

// ---- the second form ----

TEST_F(StyDimDialog, SecondFormLayerTyped) {
    struct Row {
        const char* typed;
        int layer;
        bool refused;
    } rows[] = {{"L12", 12, false}, {"l12", 12, false}, {"12", 12, false}, {"255", 255, false},
                {"0", 5, true},     {"256", 5, true},   {"", 5, true},     {"1234567890123456789012345678901234567890", 5, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        DimRecs recs(base());
        CPdlgStyDim2 d;
        recs.point(d, base());
        run<CPdlgStyDim2>(d, [&](CPdlgStyDim2& w) {
            QComboBox* layer = combo(&w, 7060);
            // The list starts at layer 1, so layer 5 from DimRecs is index 4 and a typed "L12"
            // ends at index 11.
            EXPECT_EQ(layer->currentIndex(), 4);
            layer->setFocus();
            spin(0);
            layer->lineEdit()->selectAll();
            if (*r.typed) QTest::keyClicks(layer->lineEdit(), QString::fromLatin1(r.typed));
            else QTest::keyClick(layer->lineEdit(), Qt::Key_Delete);
            edit(&w, 26788)->setFocus();
            spin(0);
            bool shown = false;
            // The refusal is recognised by a visible message box among the top-level windows;
            // accepted entries must not raise one.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = dynamic_cast<CqnMessageBox*>(top); box && box->isVisible()) shown = true;
            EXPECT_EQ(shown, r.refused);
            // A refused text has to return to layer 5, and the OK that follows then stores 5
            // again.
            EXPECT_EQ(layer->currentIndex(), r.layer - 1);
            return IDOK;
        });
        EXPECT_EQ(recs.ent.m_wLayer, r.layer);
    }
}

TEST_F(StyDimDialog, SecondFormModeRuleAndUndefinedStyle) {
    DimRecs recs(base());
    // In this attribute map 0x81 opens the pen's combo as undefined, unlike the dimension map,
    // where the same byte counts as defined.
    recs.emap.m_by[_CZlEntAttrMAP::PEN2] = 0x81;
    CPdlgStyDim2 d;
    recs.point(d, base());
    run<CPdlgStyDim2>(d, [&](CPdlgStyDim2& w) {
        EXPECT_TRUE(item(&w, 7076)->isEnabled());
        EXPECT_FALSE(item(&w, 7078)->isEnabled());
        EXPECT_TRUE(dynamic_cast<CqnComboBox*>(item(&w, 7081))->IsUnDefState());
        // Switching to the second mode turns off the four separate colour and pen controls and
        // turns on 7078, the reverse of the state checked above.
        pick(&w, 7079, 1);
        for (int id : {7076, 7080, 7077, 7081}) EXPECT_FALSE(item(&w, id)->isEnabled()) << id;
        EXPECT_TRUE(item(&w, 7078)->isEnabled());
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("stydlg_dim2.png"))));
        return IDOK;
    });
    EXPECT_EQ(recs.ent.m_wFlag & _CZlEntAttr::CLINE, 1);
    EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::CLINE] & 1, 1);
    // Left undefined: the pen keeps its bit.
    EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::PEN2], 0x81);
    EXPECT_EQ(recs.ent.m_byPen2, 3);
}

TEST_F(StyDimDialog, SecondFormWholeLoadTakesStyleOnOkOnly) {
    CZlDef def = changedDefaults();
    const QString allFile = styleFile(def, 0);
    // The same load is ended both ways, so the difference between the two results comes from the
    // button alone.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        DimRecs recs(base());
        CPdlgStyDim2 d;
        recs.point(d, base());
        const auto before = recs.snapshot();
        run<CPdlgStyDim2>(d, [&](CPdlgStyDim2& w) {
            StyChosenFile f(allFile);
            command(&w, CPdlgStyBase::ID_STYLE_LOAD_ALL);
            EXPECT_EQ(f.requests.size(), 1u);
            EXPECT_EQ(combo(&w, 7079)->currentIndex(), 1);
            // Unlike the first form, this one shows the attributes, so the load is visible at
            // once: pen 7 is index 6. The caller's records still wait for OK.
            EXPECT_EQ(combo(&w, 7080)->currentIndex(), 6);
            return button;
        });
        if (button == IDCANCEL) {
            EXPECT_EQ(recs.snapshot(), before);
            continue;
        }
        EXPECT_EQ(recs.ent.m_byPen1, 7);
        EXPECT_EQ(recs.ent.m_byPen2, 8);
        EXPECT_EQ(recs.ent.m_byColorC, 21);
        EXPECT_EQ(recs.ent.m_wFlag & _CZlEntAttr::CLINE, 1);
        EXPECT_EQ(recs.emap.m_by[_CZlEntAttrMAP::PEN1] & 1, 1);
        EXPECT_EQ(recs.attr.m_dDimDistance, 7.25);
    }
}

// ---- the Enter key of open pages ----

class StyDimEnterKey : public sheettest::SheetTest {};

TEST_F(StyDimEnterKey, PageEditStillChainsAfterADialog) {
    // The oval is added between the begin and end of a command, as an edit of the drawing.
    base()->ckOnCmdBegin(1, 0, nullptr);
    auto* oval = new CZlOval({0, 0}, 10.0, 5.0, 0.0);
    group()->ckInc(oval, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    oval->_ckSelOn();
    // Selecting takes two steps: the mark on the entity and its entry in the group's selection
    // list, under the index of the last entity added.
    group()->_ckIncSelCnAr(oval, group()->ckGetEntCn() - 1);
    begin(new sheettest::CurveOp(group(), 5, 10007));
    sheetFrame()->ckShow(8);
    spin(0);
    auto* page = dynamic_cast<CKPropPage*>(sheet()->GetActivePage());
    ASSERT_NE(page, nullptr);
    auto pageEdit = [&](int id) { return dynamic_cast<CqnEdit*>(tvui::GetDlgItem(page, id)); };
    // The dialog stays alive after its run, as the dimension page keeps it.
    DimRecs recs(base());
    // Since the dialog still exists when the key is tried, the shared Enter message must be
    // restored by the end of the run, not by the destructor.
    CPdlgStyDim2 dialog;
    recs.point(dialog, base());
    plat::ModalDialogHandler previous =
        plat::setModalDialogHandler([](const plat::ModalDialogRequest&) { return IDCANCEL; });
    dialog.DoModal();
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, KWM_EDIT_ENTKEY);
    CqnEdit* angle = pageEdit(6862);
    ASSERT_NE(angle, nullptr);
    angle->setFocus();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("30"));
    // Enter on the angle, the page's last edit in the chain, must wrap round to the first radius.
    // This works only if the page receives the Enter message again.
    QTest::keyClick(angle, Qt::Key_Return);
    spin(0);
    // The page's Enter handling moved the focus back to the first radius.
    EXPECT_EQ(page->window()->focusWidget(), pageEdit(6876));
}

} // namespace
