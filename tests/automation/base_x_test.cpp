// The database facade: default attributes in both colour numberings, entity access, the undo
// chaining of added entities, clean failure without a database, and the defaults members.

#include "variant_args.h"

#include "automation/base_x.h"
#include "automation/int_ar_x.h"
#include "tests/automation/facade_probe.h"

#include "db/core/base.h"
#include "db/core/date_text.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/draw/kui.h"
#include "platform/msgbus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

using plat::PDispRef;
using plat::PHResult;
using plat::PInvokeKind;
using plat::PKind;
using plat::PVariant;

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxtest {

// Gives a line on layer 1, which the GetLayerStat test counts on. The pointer is owning until it
// is handed to ckInc, ckCmdInc or ckCmdPut.
CZlLine* newLine(double x0, double y0, double x1, double y1) {
    auto* l = new CZlLine();
    l->vs() = {x0, y0};
    l->ve() = {x1, y1};
    l->m_wLayer = 1;
    return l;
}

// A facade over a database, released at the end.
struct Facade {
    // With a null db the facade stays unattached, as the tests of failure without a database need.
    // The tests that pass a database declare it before the Facade, so the facade is released
    // first.
    explicit Facade(CZlBase* db = nullptr) : x(new CTvBaseX) {
        if (db) x->SetZlBase(db);
    }
    ~Facade() { x->Release(); }
    // A member that refuses its arguments still ends with P_S_OK and reports the refusal in its
    // result, so the tests compare the returned value. Passing hr hands the status to the caller
    // and switches off the check made here.
    PVariant call(const char* name, std::vector<PVariant> args = {}, PHResult* hr = nullptr) {
        PVariant r;
        const PHResult h = x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r);
        if (hr) *hr = h;
        else EXPECT_EQ(h, plat::P_S_OK) << name;
        return r;
    }
    PVariant get(const char* name) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Get, {}, &r), plat::P_S_OK) << name;
        return r;
    }
    // A refused value also answers P_S_OK, so a test must read the property or the record back to
    // learn whether the write took effect.
    void put(const char* name, PVariant v) {
        std::vector<PVariant> args{std::move(v)};
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Put, plat::PArgs(args), nullptr), plat::P_S_OK)
            << name;
    }
    CTvBaseX* x;
};

using dxtest::D;
using dxtest::L;
using dxtest::S;
using dxtest::T;

// Counts the frame commands that reach the main frame (sent or posted) while it lives.
struct FrameSpy {
    // The handler captures this, so the spy must stay where it was built until its destructor puts
    // the earlier handler back. While it lives, messages are answered with 1 and not passed on to
    // the handler it replaced.
    FrameSpy() {
        old = plat::setMainFrameHandler([this](const plat::BusMessage& m) -> LRESULT {
            if (m.message == 0x0111) ++commands;
            return 1;
        });
    }
    ~FrameSpy() { plat::setMainFrameHandler(old); }
    int commands = 0;
    plat::BusHandler old;
};


// Both colour numberings through the properties of the defaults: what is stored and read back.
TEST(AutomationFacade, ColourNumberingsOfTheDefaults) {
    // The flag ex doubles as the column index into props: false picks the plain property, true the
    // Ex one.
    struct Row {
        bool ex;
        int write;
        int stored;
        int readBack; // 0: the basic-colour reduction of the stored index
    };
    // In the plain numbering 9 to 16 stand for palette 256 to 263 (12 + 247 = 259), and from 17 on
    // the palette index is 8 lower (263 gives 255). In the Ex numbering 9 also gives 256, but from
    // 17 on the index is 16 lower (25 gives 9, 279 gives 263). Two numbers can therefore name one
    // colour: 279 is stored as 263 and reads back as 16.
    const Row rows[] = {{false, 1, 1, 1},   {false, 9, 256, 9},  {false, 12, 259, 12}, {false, 16, 263, 16},
                        {false, 17, 9, 0},  {false, 263, 255, 0}, {true, 8, 8, 8},     {true, 9, 256, 9},
                        {true, 17, 1, 1},   {true, 20, 4, 4},     {true, 25, 9, 25},   {true, 279, 263, 16}};
    // The rows must stay in the same order as the pointers in stored below, because the index p
    // serves both tables.
    const char* props[][2] = {{"DefColor", "DefColorEx"},
                              {"DefDimnColor", "DefDimnColorEx"},
                              {"DefDTxtColor", "DefDTxtColorEx"},
                              {"DefPterColor", "DefPterColorEx"},
                              {"DefPTxtColor", "DefPTxtColorEx"}};
    CZlBase db;
    CZlDef* def = db.thisDef();
    // These point into the defaults record of db, so each check sees the stored palette index
    // itself and not what a getter makes of it. The pointer record holds two colours, hence its
    // two entries.
    MCOLOR* stored[] = {&def->m_mcColor, &def->ckGetDefDim()->m_mcColor, &def->ckGetDefDimTx()->m_mcColor,
                        &def->ckGetDefPointer()->m_mcColorPtr, &def->ckGetDefPointer()->m_mcColorTx};
    Facade f(&db);
    for (size_t p = 0; p < std::size(props); ++p) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << props[p][row.ex] << " " << row.write);
            f.put(props[p][row.ex], S(row.write));
            EXPECT_EQ(stored[p]->Index(0), row.stored);
            const int back = f.get(props[p][row.ex]).i2;
            if (row.readBack) {
                EXPECT_EQ(back, row.readBack);
            } else {
                // Index(0) is the stored palette index and Index(1) its basic colour. When that
                // falls outside 1 to 16, the plain getter is expected to answer 1.
                const int basic = stored[p]->Index(1);
                EXPECT_EQ(back, basic >= 1 && basic <= 16 ? basic : 1);
            }
        }
        // Values outside the numbering change nothing.
        f.put(props[p][0], S(5));
        // The 5 stored just before is the value that must survive. 264 is one past the end of the
        // plain numbering, as 280 is one past the end of the Ex numbering.
        for (int bad : {0, -1, 264})
            f.put(props[p][0], S(bad));
        f.put(props[p][1], S(280));
        f.put(props[p][1], S(0));
        EXPECT_EQ(stored[p]->Index(0), 5);
    }
}

// Good values go in first, then values just below and above each range, and the final reads must
// still give the good ones. The puts report no refusal, so reading back is the only evidence.
TEST(AutomationFacade, InvalidAttributesChangeNothing) {
    CZlBase db;
    Facade f(&db);
    f.put("DefPen", S(3));
    f.put("DefLineStyle", S(4));
    f.put("DefLayer", S(7));
    // The closing check that the layer is still 7 means something only if 7 was accepted here, so
    // the test stops otherwise.
    ASSERT_EQ(f.get("DefLayer").i2, 7);
    for (int pen : {0, 9}) f.put("DefPen", S(pen));
    for (int lt : {0, 17}) f.put("DefLineStyle", S(lt));
    for (int layer : {0, 256}) f.put("DefLayer", S(layer));
    // A locked layer (shown in the background or shown only) takes no new entities.
    db.ckGetCZlPicInfo()->ckGetLayer(9)->m_byStatus = CZlLayer::ST_BACK;
    db.ckGetCZlPicInfo()->ckGetLayer(10)->m_byStatus = CZlLayer::ST_ONLY;
    // 9 and 10 are within the range of layer numbers, so the status set above is the only ground
    // for refusing them.
    f.put("DefLayer", S(9));
    f.put("DefLayer", S(10));
    EXPECT_EQ(f.get("DefPen").i2, 3);
    EXPECT_EQ(f.get("DefLineStyle").i2, 4);
    EXPECT_EQ(f.get("DefLayer").i2, 7);
    // Other pens, pointer pens included.
    for (const char* pen : {"DefDimnPen", "DefDTxtPen", "DefPterPen", "DefPTxtPen"}) {
        // 8 is the highest pen accepted and 9 the first refused; reading 8 afterwards proves both
        // at once.
        f.put(pen, S(8));
        f.put(pen, S(9));
        EXPECT_EQ(f.get(pen).i2, 8) << pen;
    }
}

// The flag word starts as 0xFFF1, with the upper twelve bits all set so that a lost one would
// show. Switching construction on must give 0xFFF2 and switching it off 0xFFF1 again: the mode
// swaps the low bits 1 and 2 and leaves the rest.
TEST(AutomationFacade, ConstructionModeKeepsTheOtherFlags) {
    CZlBase db;
    Facade f(&db);
    db.thisDef()->m_wFlag = WORD(0xFFF0 | 1);
    f.put("DefConst", PVariant::fromBool(true));
    EXPECT_TRUE(f.get("DefConst").b);
    EXPECT_EQ(db.thisDef()->m_wFlag, WORD(0xFFF0 | 2));
    f.put("DefConst", PVariant::fromBool(false));
    EXPECT_FALSE(f.get("DefConst").b);
    EXPECT_EQ(db.thisDef()->m_wFlag, WORD(0xFFF0 | 1));
    // The count is read-only.
    std::vector<PVariant> v{L(3)};
    // Called through invoke directly, because the put helper would itself fail the test on any
    // status other than P_S_OK.
    EXPECT_NE(f.x->invoke(QStringLiteral("EntCount"), PInvokeKind::Put, plat::PArgs(v), nullptr), plat::P_S_OK);
}

TEST(AutomationFacade, EntitiesByIndex) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        Facade f(&db);
        EXPECT_EQ(f.get("EntCount").i4, 0);
        // ckInc adds straight to the group, without going through the facade, so the reads below
        // are checked against independent data.
        for (int i = 0; i < 3; ++i) db.thisEntGrp()->ckInc(newLine(0, i * s, s, i * s), 1, 0, nullptr);
        const int n = f.get("EntCount").i4;
        ASSERT_EQ(n, 3);
        // One below the first index, the first index past the end, and a very large one. Each
        // gives id -1 and an empty object, while the call itself still succeeds.
        for (int index : {-1, n, 1 << 30}) {
            EXPECT_EQ(f.call("GetEntIdAt", {L(index)}).i4, -1);
            EXPECT_FALSE(f.call("GetEntObjAt", {L(index)}).obj);
        }
        for (int i = 0; i < n; ++i) {
            // Ids are unsigned but the member returns a signed 32-bit number, so the result is
            // cast back before comparing.
            EXPECT_EQ(UINT(f.call("GetEntIdAt", {L(i)}).i4), db.thisEntGrp()->ckGetEntAt(i)->ckGetID());
            const PVariant obj = f.call("GetEntObjAt", {L(i)});
            ASSERT_TRUE(obj.obj);
            EXPECT_TRUE(obj.obj->ckIsKindOf("CxEntity"));
            EXPECT_EQ(obj.obj->ckRefCount(), 1u); // the client's reference only
        }
    }
}

TEST(AutomationFacade, FactoriesAndNumbers) {
    Facade f; // no database needed
    for (const char* name : {"NewIndexArray", "NewEntAttr", "NewSubEntGrp"}) {
        const PVariant v = f.get(name);
        ASSERT_TRUE(v.obj) << name;
        EXPECT_EQ(v.obj->ckRefCount(), 1u) << name;
    }
    EXPECT_TRUE(f.get("NewIndexArray").obj->ckIsKindOf("CXIntAr"));
    struct Row {
        const char* text;
        double value;
    };
    // Empty, blank and malformed text all give 0, so a caller can't tell them from a real zero.
    // 1+2*3 gives 7, not 9, which shows that multiplication binds tighter.
    for (const Row& row : {Row{"", 0.0}, Row{"   ", 0.0}, Row{"1+2*3", 7.0}, Row{"(", 0.0}, Row{"1e7/4", 2.5e6},
                           Row{"0.001", 1e-3}})
        EXPECT_NEAR(f.call("StrToNum", {T(QString::fromUtf8(row.text))}).r8, row.value, 1e-12) << row.text;
}

// Stored dates as the drawing-information members give them.
TEST(AutomationFacade, DateTexts) {
    struct Row {
        int32_t stored;
        const char* text;
    };
    // The stored number is (year - 1900) * 10000 + month * 100 + day: 1130702 splits into 113, 07
    // and 02, which is 2013, July, 2. Month and day are padded to two places with a blank, not a
    // zero.
    for (const Row& row : {Row{1130702, "2013/ 7/ 2"}, Row{991231, "1999/12/31"}, Row{1241001, "2024/10/ 1"}})
        EXPECT_EQ(duDateText(row.stored), QString::fromLatin1(row.text));
}

// Entities added through the facade join the step before in undo mode 0 and stand alone in
// mode 1; a work database records no undo.
TEST(AutomationFacade, UndoModesOfAddedEntities) {
    for (int mode : {0, 1}) {
        CZlBase db(1);
        // This first line is the step that the facade's entities join or stay apart from. It is
        // recorded by the group's own command, before the undo mode is set.
        ASSERT_EQ(db.thisEntGrp()->ckCmdInc(newLine(0, 0, 10, 0), 1, 0), 1);
        const int steps = db.ckGetCmdCn();
        Facade f(&db);
        f.call("SetUndoMode", {S(mode)});
        // ckCmdPut answers the index of the new entity, here 1 and then 2, because index 0 is
        // already taken.
        EXPECT_EQ(f.x->ckCmdPut(newLine(0, 1, 10, 1)), 1);
        EXPECT_EQ(f.x->ckCmdPut(newLine(0, 2, 10, 2)), 2);
        // Chaining does not merge records: in either mode each added entity counts as a command of
        // its own, and the difference shows only when undoing.
        EXPECT_EQ(db.ckGetCmdCn(), steps + 2);
        // One undo takes back the chained entities with the step before, or the last one alone.
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        // In mode 0 a single undo removes all three lines and leaves no command. In mode 1 it
        // removes the last line only, so two lines and one of the two added commands remain.
        EXPECT_EQ(db.thisEntGrp()->ckGetEntCn(), mode == 0 ? 0 : 2) << mode;
        EXPECT_EQ(db.ckGetCmdCn(), mode == 0 ? 0 : steps + 1) << mode;
    }
    CZlBase db(1);
    Facade work;
    work.x->Init(db._czNewWorkBb());
    CZlBase* w = work.x->GetZlBase();
    ASSERT_TRUE(w && w->ckIsWorkDB());
    EXPECT_EQ(work.x->ckCmdPut(newLine(0, 0, 1, 1)), 0);
    // The index still counts up in a work database although the command count below stays 0.
    EXPECT_EQ(work.x->ckCmdPut(newLine(0, 1, 1, 2)), 1);
    EXPECT_EQ(w->ckGetCmdCn(), 0);
    EXPECT_FALSE(w->ckIsUndoAble());
    // Nothing attached: the entity is destroyed (LeakSanitizer checks).
    Facade none;
    // ckCmdPut takes the entity over even when it answers -1, so a caller must not delete it
    // afterwards.
    EXPECT_EQ(none.x->ckCmdPut(newLine(0, 0, 1, 1)), -1);
}

// Every member answers its failure value without a database, never attached or gone since.
TEST(AutomationFacade, EveryMemberFailsWithoutADatabase) {
    for (bool attachedOnce : {false, true}) {
        Facade f;
        if (attachedOnce) {
            // The database dies at the end of this block while the facade lives on, so the probe
            // below meets a facade whose database has gone. The count of 1 read before that proves
            // the facade really was attached.
            auto db = std::make_unique<CZlBase>();
            db->thisEntGrp()->ckInc(newLine(0, 0, 1, 1), 1, 0, nullptr);
            f.x->SetZlBase(db.get());
            EXPECT_EQ(f.get("EntCount").i4, 1);
        }
        facadeprobe::expectEveryMemberFails(f.x);
    }
}

// Character sizes: argument order height, width, Y, X, slant; record order X then Y.
TEST(AutomationDefaults, CharacterSizes) {
    CZlBase db;
    Facade f(&db);
    // One character-size record with its getter and setter. The record pointer leads to five
    // doubles inside the defaults of db and is valid as long as db lives.
    struct Family {
        const char* get;
        const char* set;
        double* record;
    };
    CZlDef* def = db.thisDef();
    const Family families[] = {{"GetDefTCspec", "SetDefTCspec", def->ckGetDefText()->m_dVal},
                               {"GetDefDCspec", "SetDefDCspec", def->ckGetDefDimTx()->m_dVal},
                               {"GetDefPCspec", "SetDefPCspec", def->ckGetDefPointer()->m_dVal},
                               {"GetDefPlistTCspec", "SetDefPlistTCspec", def->ckGetDefPList()->m_font[0].m_dVal},
                               {"GetDefPlistCspec", "SetDefPlistCspec", def->ckGetDefPList()->m_font[1].m_dVal}};
    for (const Family& fam : families) {
        SCOPED_TRACE(fam.set);
        for (double s : {1e-3, 1.0, 1e7}) {
            // The third argument is the Y increment and the fourth the X increment, the reverse of
            // the record. They differ, s against 0.5 s, so a swap can't go unnoticed.
            EXPECT_EQ(f.call(fam.set, {D(3 * s), D(2.5 * s), D(1 * s), D(0.5 * s), D(90)}).i2, 1);
            EXPECT_DOUBLE_EQ(fam.record[2], 0.5 * s); // X increment
            EXPECT_DOUBLE_EQ(fam.record[3], 1 * s);   // Y increment
            double out[5] = {};
            std::vector<PVariant> refs;
            for (double& o : out) refs.push_back(PVariant::refDouble(&o));
            f.call(fam.get, refs);
            const double want[5] = {3 * s, 2.5 * s, 1 * s, 0.5 * s, 90};
            // The tolerance is relative for large values and absolute below 1: a height of 3e7 may
            // be off by 0.03, one of 0.003 by 1e-9.
            for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], want[i], 1e-9 * std::max(1.0, want[i])) << i;
        }
        // Out of range: nothing changes.
        const std::vector<double> before(fam.record, fam.record + 5);
        // Each row spoils one argument of an otherwise good call, so each check has to refuse on
        // its own: slant too small, slant too large, zero width, zero height, negative Y
        // increment, slant not a number, height too large.
        const double bad[][5] = {{3, 2.5, 1, 0.5, 44.9}, {3, 2.5, 1, 0.5, 135.1}, {3, 0, 1, 0.5, 90},
                                 {0, 2.5, 1, 0.5, 90},   {3, 2.5, -1, 0.5, 90},   {3, 2.5, 1, 0.5, NAN},
                                 {2e15, 2.5, 1, 0.5, 90}};
        for (const auto& b : bad)
            EXPECT_EQ(f.call(fam.set, {D(b[0]), D(b[1]), D(b[2]), D(b[3]), D(b[4])}).i2, 0);
        // The whole record is compared, so a setter that stored some values before finding the bad
        // one would be caught.
        EXPECT_EQ(std::vector<double>(fam.record, fam.record + 5), before);
    }
    // Slants read back by the dialog-decimal rule where the dialogs round, unrounded elsewhere.
    const int wasOn = CKUi::sm_bDlgDecimal, wasCn = CKUi::sm_cnDlgDecimal;
    // These settings are static members shared with other code, so their earlier values are kept
    // above and put back after the loop. With two decimals, 90.123456 is read back as 90.12.
    CKUi::sm_bDlgDecimal = 1;
    CKUi::sm_cnDlgDecimal = 2;
    for (const Family& fam : families) {
        ASSERT_EQ(f.call(fam.set, {D(3), D(2.5), D(1), D(0.5), D(90.123456)}).i2, 1);
        double out[5] = {};
        std::vector<PVariant> refs;
        for (double& o : out) refs.push_back(PVariant::refDouble(&o));
        f.call(fam.get, refs);
        // The two parts-list getters are told apart by name: they return the slant unrounded, the
        // other three round it.
        const bool rounded = !QByteArray(fam.get).contains("Plist");
        EXPECT_NEAR(out[4], rounded ? 90.12 : 90.123456, 1e-9) << fam.get;
    }
    CKUi::sm_bDlgDecimal = wasOn;
    CKUi::sm_cnDlgDecimal = wasCn;
    // Symbol texts: height, width, slant.
    EXPECT_EQ(f.call("SetDefSTCspec", {D(4), D(3), D(100)}).i2, 1);
    // A slant of 30 is refused, so the reads below must still give the 4, 3 and 100 of the call
    // before.
    EXPECT_EQ(f.call("SetDefSTCspec", {D(4), D(3), D(30)}).i2, 0);
    double h = 0, w = 0, sl = 0;
    f.call("GetDefSTCspec", {PVariant::refDouble(&h), PVariant::refDouble(&w), PVariant::refDouble(&sl)});
    EXPECT_DOUBLE_EQ(h, 4);
    EXPECT_DOUBLE_EQ(w, 3);
    EXPECT_NEAR(sl, 100, 1e-9);
}

// Each group of defaults gets a good call, a look at the stored record or the getter, and then
// calls that must be refused.
TEST(AutomationDefaults, DimensionsJustificationAndScale) {
    CZlBase db;
    Facade f(&db);
    CZlDef* def = db.thisDef();
    // Leader terminator: types 0-3 stored as 0, 1, 3, 4.
    EXPECT_EQ(f.call("SetDefDLspec", {D(5), S(2)}).i2, 1);
    // Type 2 is stored as 3, because the stored codes skip 2; the getter below has to turn it back
    // into 2.
    EXPECT_EQ(def->ckGetDefDim()->m_byV6, 3);
    double len = 0;
    int16_t type = -1;
    f.call("GetDefDLspec", {PVariant::refDouble(&len), PVariant::refShort(&type)});
    EXPECT_EQ(len, 5);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(f.call("SetDefDLspec", {D(5), S(4)}).i2, 0);
    EXPECT_EQ(f.call("SetDefDLspec", {D(-1), S(1)}).i2, 0);
    // The dimension record with the flag word's comma and zero bits.
    const WORD other = WORD(def->m_wFlag & ~(CZlDef::F_ZERODISPOFF | CZlDef::F_COMMA1 | CZlDef::F_COMMA2));
    EXPECT_EQ(f.call("SetDefDspec", {D(-5), D(2), D(3), D(4), D(6), S(3), S(2), S(0), S(6)}).i2, 1);
    EXPECT_EQ(def->m_wFlag, WORD(other | CZlDef::F_ZERODISPOFF | CZlDef::F_COMMA2));
    double dv[5] = {};
    int16_t sv[4] = {};
    // The references must follow the parameter order of the getter: five doubles, then four
    // shorts.
    std::vector<PVariant> refs;
    for (double& v : dv) refs.push_back(PVariant::refDouble(&v));
    for (int16_t& v : sv) refs.push_back(PVariant::refShort(&v));
    f.call("GetDefDspec", refs);
    EXPECT_EQ(std::vector<double>(dv, dv + 5), (std::vector<double>{-5, 2, 3, 4, 6}));
    EXPECT_EQ(std::vector<int16_t>(sv, sv + 4), (std::vector<int16_t>{3, 2, 0, 6}));
    // Each row changes one value of the accepted call: the first, sixth, seventh or ninth. The
    // shorts are held as doubles so that one vector can carry a row, and are cast back for the
    // call.
    for (const auto& bad : std::vector<std::vector<double>>{{1001, 2, 3, 4, 6, 3, 2, 0, 6},
                                                           {-5, 2, 3, 4, 6, 5, 2, 0, 6},
                                                           {-5, 2, 3, 4, 6, 3, 3, 0, 6},
                                                           {-5, 2, 3, 4, 6, 3, 2, 0, 7}})
        EXPECT_EQ(f.call("SetDefDspec", {D(bad[0]), D(bad[1]), D(bad[2]), D(bad[3]), D(bad[4]), S(int(bad[5])),
                                         S(int(bad[6])), S(int(bad[7])), S(int(bad[8]))})
                      .i2,
                  0);
    // Justification of texts and symbol texts; the parts list keeps its own.
    EXPECT_EQ(f.call("SetDefJust", {S(0)}).i2, 0);
    EXPECT_EQ(f.call("SetDefJust", {S(10)}).i2, 0);
    const int previous = f.call("GetDefJust").i2;
    // On success this setter answers the previous justification, not 1. As 0 is itself a refused
    // value, an answer of 0 marks a refusal.
    EXPECT_EQ(f.call("SetDefJust", {S(3)}).i2, previous);
    EXPECT_EQ(def->ckGetDefSymTx()->m_byKind, 3);
    const int plist = f.call("GetDefPlistJust").i2;
    // Unlike SetDefJust, this setter answers a refused value with the justification in force, not
    // with 0. A caller learns of the refusal only by reading the value back.
    EXPECT_EQ(f.call("SetDefPlistJust", {S(10)}).i2, plist);
    EXPECT_EQ(f.call("GetDefPlistJust").i2, plist);
    // Direction in degrees, both records.
    EXPECT_EQ(f.call("SetDefSTRota", {D(-30)}).i2, 1);
    EXPECT_NEAR(f.call("GetDefSTRota").r8, -30, 1e-9);
    EXPECT_EQ(f.call("SetDefSTRota", {D(360.5)}).i2, 0);
    // Dimension scale with its fraction text.
    struct Row {
        double x;
        const char* text;
    };
    // 0.001 and 10000 are the outermost scales shown to be accepted; 0.0009 and 10001 are refused
    // further down.
    for (const Row& row : {Row{0.5, "1/2"}, Row{2, "2/1"}, Row{0.001, "1/1000"}, Row{10000, "10000/1"}}) {
        EXPECT_EQ(f.call("SetDefDimScale", {D(row.x)}).i2, 1) << row.x;
        EXPECT_EQ(f.call("GetDefDimScale").r8, row.x);
        EXPECT_EQ(f.call("GetDefDimScaleStr").str, QString::fromLatin1(row.text));
    }
    // A value without a short fraction gets the "1/%g" or "%g/1" form.
    EXPECT_EQ(f.call("SetDefDimScale", {D(1 / 3.14159)}).i2, 1);
    EXPECT_TRUE(f.call("GetDefDimScaleStr").str.startsWith(QLatin1String("1/")));
    EXPECT_LE(f.call("GetDefDimScaleStr").str.size(), 11);
    EXPECT_EQ(f.call("SetDefDimScale", {D(3.14159)}).i2, 1);
    EXPECT_TRUE(f.call("GetDefDimScaleStr").str.endsWith(QLatin1String("/1")));
    for (double bad : {0.0009, 10001.0, -1.0, double(NAN)}) EXPECT_EQ(f.call("SetDefDimScale", {D(bad)}).i2, 0);
    // Setting the text also sets the number, 1/50 giving 0.02, so the two getters stay in step.
    EXPECT_EQ(f.call("SetDefDimScaleStr", {T(QStringLiteral("1/50"))}).i2, 1);
    EXPECT_DOUBLE_EQ(f.call("GetDefDimScale").r8, 0.02);
    EXPECT_EQ(f.call("GetDefDimScaleStr").str, QStringLiteral("1/50"));
    // The last two texts are readable numbers but out of range: 1/100000 is 0.00001, below 0.001,
    // and 20000 is above 10000. The text read afterwards must still be 1/50.
    for (const char* bad : {"", "abc", "1/100000", "20000"})
        EXPECT_EQ(f.call("SetDefDimScaleStr", {T(QString::fromLatin1(bad))}).i2, 0) << bad;
    EXPECT_EQ(f.call("GetDefDimScaleStr").str, QStringLiteral("1/50"));
}

// Member names are put together from a prefix, the part of the list and a suffix, so one loop
// covers setters and getters that differ only in the part they address.
TEST(AutomationDefaults, PartsListStylesAndFlags) {
    CZlBase db;
    Facade f(&db);
    for (const char* which : {"Frame", "Ruler", "Bound"}) {
        const QByteArray set = QByteArray("SetDefPlist") + which + "Style";
        const QByteArray get = QByteArray("GetDefPlist") + which + "Style";
        EXPECT_EQ(f.call(set.constData(), {S(3), S(200), S(7)}).i2, 1);
        // Each row has one value out of range: the first must not be 0 or 9, the second not 264 or
        // 0, the third not 17. The read below must still give 3, 200 and 7.
        for (const auto& bad : {std::vector<int>{0, 1, 1}, {9, 1, 1}, {1, 264, 1}, {1, 0, 1}, {1, 1, 17}})
            EXPECT_EQ(f.call(set.constData(), {S(bad[0]), S(bad[1]), S(bad[2])}).i2, 0);
        int16_t out[3] = {};
        f.call(get.constData(), {PVariant::refShort(&out[0]), PVariant::refShort(&out[1]), PVariant::refShort(&out[2])});
        EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{3, 200, 7})) << which;
    }
    // The styles are distinct fields.
    int16_t frame[3] = {};
    f.call("SetDefPlistRulerStyle", {S(1), S(2), S(3)});
    f.call("GetDefPlistFrameStyle",
           {PVariant::refShort(&frame[0]), PVariant::refShort(&frame[1]), PVariant::refShort(&frame[2])});
    EXPECT_EQ(std::vector<int16_t>(frame, frame + 3), (std::vector<int16_t>{3, 200, 7}));
    EXPECT_EQ(f.call("SetDefPlistTitleStyle", {S(4), S(263)}).i2, 1);
    int16_t title[2] = {};
    f.call("GetDefPlistTitleStyle", {PVariant::refShort(&title[0]), PVariant::refShort(&title[1])});
    EXPECT_EQ(title[0], 4);
    EXPECT_EQ(title[1], 263);
    // Display bits: each setter returns the previous bit and touches only its own.
    db.thisDef()->ckGetDefPList()->display() = 0;
    // The order matters: the position of a name is the number of its bit in the display word.
    const char* flags[] = {"Title", "Value", "Frame", "Ruler", "Bound"};
    for (int bit = 0; bit < 5; ++bit) {
        const QByteArray set = QByteArray("SetDefPlist") + flags[bit] + "DispFg";
        const QByteArray get = QByteArray("GetDefPlist") + flags[bit] + "DispFg";
        EXPECT_EQ(f.call(set.constData(), {S(5)}).i2, 0);
        EXPECT_EQ(f.call(get.constData()).i2, 1);
        // The bits pile up from 0, so after bit n the word is (2 << n) - 1: 1 after the first, 7
        // after the third, 31 after the fifth. The value 5 passed above sets just the one bit and
        // reads back as 1.
        EXPECT_EQ(db.thisDef()->ckGetDefPList()->display(), (2 << bit) - 1);
    }
    EXPECT_EQ(f.call("SetDefPlistValueDispFg", {S(0)}).i2, 1);
    // Value is bit 1, so clearing it takes 2 from 31 and leaves 29.
    EXPECT_EQ(db.thisDef()->ckGetDefPList()->display(), 31 & ~2);
    EXPECT_EQ(f.call("SetDefPlistTitleDir", {S(2)}).i2, f.call("GetDefPlistTitleDir").i2);
}

TEST(AutomationDefaults, LayersScaleSwitchAndStacks) {
    CZlBase db;
    Facade f(&db);
    for (int bad : {0, 256, -1}) {
        // The display members answer -1 for a bad layer, since 0 is a valid answer there and means
        // not displayed. The other two answer 0.
        EXPECT_EQ(f.call("GetLayerDisp", {S(bad)}).i2, -1);
        EXPECT_EQ(f.call("SetLayerDisp", {S(bad), S(1)}).i2, -1);
        EXPECT_EQ(f.call("GetLayerStat", {S(bad)}).i2, 0);
        EXPECT_EQ(f.call("SetLayerCom", {S(bad), T(QStringLiteral("x"))}).i2, 0);
    }
    const QString fifty = QString(50, QChar(0x5C64)); // a CJK character, fifty times
    EXPECT_EQ(f.call("SetLayerCom", {S(255), T(fifty)}).i2, 1);
    QString com;
    EXPECT_EQ(f.call("GetLayerCom", {S(255), PVariant::refString(&com)}).i2, 1);
    // A comment that is too long is cut to 40 characters, and the setter still reports success.
    EXPECT_EQ(com, fifty.left(40));
    EXPECT_EQ(f.call("SetLayerDisp", {S(4), S(0)}).i2, 1);
    EXPECT_EQ(f.call("GetLayerDisp", {S(4)}).i2, 0);
    // The setter answers the previous state, here the 0 stored two lines above. Any nonzero value
    // such as 7 is meant to read back as 1.
    EXPECT_EQ(f.call("SetLayerDisp", {S(4), S(7)}).i2, 0);
    EXPECT_EQ(f.call("GetLayerDisp", {S(4)}).i2, 1);
    EXPECT_EQ(f.call("GetLayerStat", {S(1)}).i2, 0);
    db.thisEntGrp()->ckInc(newLine(0, 0, 1, 1), 1, 0, nullptr);
    // The new line lies on layer 1, so that layer's answer changes from 0 to 1 while layer 2 stays
    // at 0.
    EXPECT_EQ(f.call("GetLayerStat", {S(1)}).i2, 1);
    EXPECT_EQ(f.call("GetLayerStat", {S(2)}).i2, 0);
    // Paper scale: n drawing millimetres per paper millimetre.
    EXPECT_EQ(f.call("SetEnvPscale", {D(0.01)}).i2, 1);
    double scale = 0;
    char text[64] = {};
    // The environment holds the reciprocal of the member's value: 0.01 is kept as 100 with the
    // text 1/100, and the getter turns it back into 0.01.
    db.ckGetCZlEnv()->ckGetPScale(&scale, text);
    EXPECT_DOUBLE_EQ(scale, 100);
    EXPECT_STREQ(text, "1/100");
    EXPECT_DOUBLE_EQ(f.call("GetEnvPscale").r8, 0.01);
    for (double bad : {0.0, -1.0, 1e-7, 2e15}) EXPECT_EQ(f.call("SetEnvPscale", {D(bad)}).i2, 0);
    EXPECT_DOUBLE_EQ(f.call("GetEnvPscale").r8, 0.01);
    EXPECT_EQ(f.call("SetDefZen", {S(1)}).i2, 1);
    EXPECT_EQ(f.call("GetDefZen").i2, 1);
    EXPECT_EQ(f.call("SetDefZen", {S(2)}).i2, 0);
    EXPECT_EQ(f.call("GetDefZen").i2, 1);
    // Stacks: a pop of an empty stack tells the main window nothing.
    FrameSpy spy;
    // The spy is set up just before these calls, so commands caused by the members used earlier in
    // the test are not counted.
    EXPECT_EQ(f.call("PopDefStat").i2, 0);
    EXPECT_EQ(f.call("PopEnvStat").i2, 0);
    EXPECT_EQ(spy.commands, 0);
    EXPECT_EQ(f.call("PushDefStat").i2, 1);
    // The pen is changed between push and pop so that the pop has something to restore; the 1 read
    // at the end is the pen from before the push.
    f.put("DefPen", S(6));
    EXPECT_EQ(f.call("PopDefStat").i2, 1);
    EXPECT_EQ(spy.commands, 1); // sent before the member returned
    EXPECT_EQ(f.get("DefPen").i2, 1);
}

// The file extension decides what is written and read: .Te13 carries the text defaults, .De13 the
// dimension texts as well, and .txt is refused in both directions.
TEST(AutomationDefaults, StyleFilesByFamily) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlBase from;
    Facade src(&from);
    ASSERT_EQ(src.call("SetDefTCspec", {D(7), D(6), D(1), D(1), D(90)}).i2, 1);
    ASSERT_EQ(src.call("SetDefDCspec", {D(9), D(8), D(1), D(1), D(90)}).i2, 1);
    const QString texts = dir.filePath(QStringLiteral("a.Te13"));
    const QString all = dir.filePath(QStringLiteral("a.De13"));
    ASSERT_EQ(src.call("WriteDefStyleFile", {T(texts)}).i2, 1);
    ASSERT_EQ(src.call("WriteDefStyleFile", {T(all)}).i2, 1);
    EXPECT_EQ(src.call("WriteDefStyleFile", {T(dir.filePath(QStringLiteral("a.txt")))}).i2, 0);
    {
        CZlBase to;
        Facade dst(&to);
        EXPECT_EQ(dst.call("ReadDefStyleFile", {T(texts)}).i2, 1);
        EXPECT_EQ(to.thisDef()->ckGetDefText()->m_dVal[0], 7);
        // Reading the text file must leave the dimension text alone, so its height is compared
        // with that of a freshly built CZlDef. The .De13 file then brings in the 9.
        EXPECT_EQ(to.thisDef()->ckGetDefDimTx()->m_dVal[0], CZlDef().ckGetDefDimTx()->m_dVal[0]);
        EXPECT_EQ(dst.call("ReadDefStyleFile", {T(all)}).i2, 1);
        EXPECT_EQ(to.thisDef()->ckGetDefDimTx()->m_dVal[0], 9);
        EXPECT_EQ(dst.call("ReadDefStyleFile", {T(dir.filePath(QStringLiteral("a.txt")))}).i2, 0);
        EXPECT_EQ(dst.call("ReadDefStyleFile", {T(dir.filePath(QStringLiteral("missing.Te13")))}).i2, 0);
    }
    // Environment files: a failed read leaves the environment as it was.
    ASSERT_EQ(src.call("SetEnvPscale", {D(0.5)}).i2, 1);
    const QString env = dir.filePath(QStringLiteral("a.En13"));
    const int written = src.call("WriteEnvStyleFile", {T(env)}).i2;
    CZlBase to;
    Facade dst(&to);
    // The read-back is checked only when the write reported success. The scale of 0.5 is set on
    // the source before writing, so finding it in the target shows it came from the file.
    if (written) {
        EXPECT_EQ(dst.call("ReadEnvStyleFile", {T(env)}).i2, 1);
        EXPECT_DOUBLE_EQ(dst.call("GetEnvPscale").r8, 0.5);
    }
    EXPECT_EQ(dst.call("ReadEnvStyleFile", {T(dir.filePath(QStringLiteral("missing.En13")))}).i2, 0);
}

} // namespace bxtest
