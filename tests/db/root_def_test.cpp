// The default attributes: start values, flag bits, hatch patterns and the process-wide
// editable hatch values, and the older entity-text form.

#include "db/core/def.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <numbers>

namespace {

using tvtest::kPi;

class Def : public ::testing::Test {
protected:
    // The sm_ members belong to the process and not to one CZlDef, so a test that changes the
    // pattern index, the cross hatch set or the filled-once flag would otherwise affect the tests
    // after it.
    void TearDown() override { CZlDef::s_ckResetStatics(); }
};

TEST_F(Def, NewRecordHasStartValues) {
    CZlDef d;
    // 13 is 8 + 4 + 1, so three bits are set in a new record.
    EXPECT_EQ(d.m_wFlag, 13);
    EXPECT_EQ(d.ckGetDefRCmode(), 1);
    EXPECT_EQ(d.ckIsDefDimDir(), 1);
    EXPECT_EQ(d.ckIsDefZeroDisp(), 0);
    EXPECT_EQ(d.ckGetDefCommaFlag(), 0);
    EXPECT_EQ(d.ckIsDefArcType(), 0);
    EXPECT_EQ(d.ckIsDefDimrHLine(), 1);
    EXPECT_EQ(d.ckGetDefColor(), MCOLOR(1));
    EXPECT_EQ(d.ckGetDefLType(), 1);
    EXPECT_EQ(d.ckGetDefPen(), 1);
    EXPECT_EQ(d.ckGetDefPntInf(), 3);
    EXPECT_EQ(d.ckGetDefOleInf(), 1);
    EXPECT_EQ(d.ckGetDefColorC(), 18);

    const ZlDefText* t = d.ckGetDefText();
    EXPECT_EQ(t->m_byKind, 5);
    EXPECT_EQ(t->m_dVal[0], 5.0);
    EXPECT_DOUBLE_EQ(t->m_dVal[4], kPi / 2);
    EXPECT_EQ(t->m_byV1, 8);
    EXPECT_EQ(t->m_byV2, 80);
    EXPECT_EQ(d.ckGetDefDimTx()->m_mcColor, MCOLOR(1));
    EXPECT_EQ(d.ckGetDefDimTx()->m_dVal[2], 0.0);
    const tagTvDefDIM* dim = d.ckGetDefDim();
    EXPECT_EQ(dim->m_mcColor, MCOLOR(2));
    EXPECT_EQ(dim->m_byPen, 2);
    EXPECT_DOUBLE_EQ(dim->m_dVal[5], kPi / 6);
    EXPECT_STREQ(dim->m_szValue, "1/1");
    EXPECT_EQ(dim->m_dV7, 5.0);
    // Index 19 is used as a probe well past the first slots. A zero first character means that the
    // text is empty.
    EXPECT_EQ(d.ckGetDefEntTxEx()->m_szTx[19][0], 0);
    // The value is held both as text and as a number, under different indexes: text 1 goes with
    // number 2.
    EXPECT_EQ(QString::fromUtf16(d.ckGetDefCdiff()->m_szTx[1]), "-0.1");
    EXPECT_EQ(d.ckGetDefCdiff()->m_dVal[2], -0.1);
    const ZlDefPointer* p = d.ckGetDefPointer();
    EXPECT_EQ(p->m_byPenPtr, 2);
    EXPECT_EQ(p->m_mcColorPtr, MCOLOR(2));
    EXPECT_EQ(p->m_mcColorTx, MCOLOR(1));
    EXPECT_EQ(p->m_dV5, 10.0);
    EXPECT_EQ(d.ckGetDefPointerEx()->m_dV, 10.0);
    EXPECT_EQ(d.ckGetDefHole()->m_byKind, 2);
    EXPECT_EQ(d.ckGetDefSymTx()->m_dVal[1], 10.0);
    EXPECT_DOUBLE_EQ(d.ckGetDefTI()->m_dAngle[1], kPi / 6);
    const ZlDefPList* pl = d.ckGetDefPList();
    EXPECT_EQ(pl->m_cpl[2].m_byLType, 2);
    EXPECT_EQ(pl->m_mcColor5, MCOLOR(2));
    EXPECT_EQ(pl->m_byV3, 31);
    EXPECT_EQ(pl->m_font[1].m_dVal[3], 1.0);
    // Angles are in radians, so this is -45 degrees. HatchPatterns reads the same value back
    // through pattern 1.
    EXPECT_DOUBLE_EQ(d.ckGetDefFillSgl()->m_set[1].m_dAngle, -kPi / 4);
    EXPECT_EQ(d.ckGetDefFillCrs()->m_set[1].m_dPitch2, 10.0);
    EXPECT_EQ(d.ckGetDefFillDbl()->m_dVal[2], 3.0);
    EXPECT_EQ(d.ckGetDefFillEarth()->m_dVal[1], 16.0);
    EXPECT_EQ(d.ckGetDefFillCyl()->m_dVal[2], 1.6);
    EXPECT_EQ(d.ckGetDefFillsBrk()->m_dVal[2], 28.0);
    EXPECT_EQ(d.ckGetDefFillrBrk()->m_dVal[4], 2.0);
    EXPECT_EQ(d.ckGetDefFillTrpl()->m_dVal[1], 15.0);
    const ZlDefPntrEx2W* p2 = d.ckGetDefPntrEx2();
    EXPECT_EQ(p2->m_byLead[1], 1);
    EXPECT_EQ(p2->m_dV, 1.0);
    const ZlDefToler* tl = d.ckGetDefToler();
    EXPECT_EQ(tl->m_mcColor, MCOLOR(2));
    EXPECT_EQ(tl->m_mcColor2, MCOLOR(1));
    EXPECT_EQ(tl->m_dVal[0], 7.0);
    EXPECT_EQ(tl->m_byV4, 3);
    EXPECT_EQ(d.ckGetDefDimEx()->m_wV, 1);
    EXPECT_EQ(d.ckGetDefDimEx()->m_dV, 15.0);
    EXPECT_EQ(d.ckGetDefTextEx()->m_dV, 1.0);
    // A tolerance set of its own starts with both colours cleared.
    ZlDefToler own;
    // The colours 2 and 1 found above therefore come from CZlDef and not from the record's own
    // constructor.
    EXPECT_EQ(own.m_mcColor.m_wIndex, 0);
    EXPECT_EQ(own.m_mcColor2.m_wIndex, 0);
}

TEST_F(Def, FlagBits) {
    CZlDef d;
    // 3 is not a valid code and reads back as 0, not as a mix of two bits.
    d.ckSetDefCommaFlag(3);
    EXPECT_EQ(d.ckGetDefCommaFlag(), 0);
    d.ckSetDefCommaFlag(1);
    EXPECT_EQ(d.ckGetDefCommaFlag(), 1);
    // The bit for code 1 is still set here, so this shows that F_COMMA2 takes priority when both
    // are present.
    d.m_wFlag |= CZlDef::F_COMMA2;
    EXPECT_EQ(d.ckGetDefCommaFlag(), 2);
    d.ckSetDefZeroDisp(1);
    EXPECT_EQ(d.ckIsDefZeroDisp(), 1);
    // The mode shares m_wFlag with the other switches, so setting it must leave the dimension
    // direction bit alone, as the check after the next one confirms.
    d.ckSetDefRCMode(2);
    EXPECT_EQ(d.ckGetDefRCmode(), 2);
    EXPECT_EQ(d.ckIsDefDimDir(), 1);
    // The static forms work on a word supplied by the caller. Starting from 0 shows that exactly
    // one bit is written.
    WORD w = 0;
    CZlDef::ckSetDefArcType(w, 1);
    EXPECT_EQ(w, CZlDef::F_ARCTYPE);
    EXPECT_EQ(CZlDef::ckIsDefArcType(w), 1);
    d.ckSetDefDimrHLine(0);
    EXPECT_EQ(d.ckIsDefDimrHLine(), 0);
    d.ckSetDefHole(3, MCOLOR(5), 2.5);
    EXPECT_EQ(d.ckGetDefHole()->m_mcColor, MCOLOR(5));
    // Assignment has to carry both the flag word and the nested records, so one of each is
    // compared.
    CZlDef copy;
    copy = d;
    EXPECT_EQ(copy.m_wFlag, d.m_wFlag);
    EXPECT_EQ(copy.ckGetDefHole()->m_dV, 2.5);
}

TEST_F(Def, HatchPatterns) {
    EXPECT_EQ(CZlDef::s_ckGetFillPatMaxNum(), 24);
    EXPECT_EQ(QString::fromUtf16(CZlDef::s_ckGetFillPatName(0)), u"シングル タイプ１");
    // An index of -1 stands for the current pattern, held in this process-wide member, so the two
    // calls below look up pattern 8.
    CZlDef::sm_iHatPatrnIndex = 8;
    EXPECT_EQ(QString::fromUtf16(CZlDef::s_ckGetFillPatName(-1)), u"コンクリート");
    EXPECT_EQ(CZlDef::s_ckGetFillPatType(-1), 14);
    // Patterns 4 and 5 are both cross hatches, but only 5 is editable. It reads the process-wide
    // set, while 4 reads the drawing's own.
    EXPECT_EQ(CZlDef::s_ckIsEditableFillPatSub(5), 1);
    EXPECT_EQ(CZlDef::s_ckIsEditableFillPatSub(4), 0);
    EXPECT_EQ(CZlDef::s_ckGetFillPatType(99), 0); // beyond the table: an empty pattern
    EXPECT_EQ(CZlDef::s_ckGetFillPatItemCn(99), 0);

    CZlDef d;
    // The four numbers fill the set as angle 1, pitch 1, angle 2, pitch 2. ckGetFillPatData
    // returns both angles first, so 0.3 moves from third place to second.
    CZlDef::sm_zlFillCrs.m_set[0] = {0.1, 0.2, 0.3, 0.4};
    int type = 0;
    double v[8] = {};
    // A null buffer is allowed: the call still reports the type and the number of values, so a
    // caller can ask for the count first.
    EXPECT_EQ(d.ckGetFillPatData(5, &type, nullptr), 4);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(d.ckGetFillPatData(5, &type, v), 4);
    EXPECT_EQ(v[0], 0.1); // angle 1, angle 2, pitch 1, pitch 2 of the process-wide set
    EXPECT_EQ(v[1], 0.3);
    EXPECT_EQ(v[2], 0.2);
    EXPECT_EQ(v[3], 0.4);
    EXPECT_EQ(d.ckGetFillPatData(4, &type, v), 4); // the drawing's second cross set
    EXPECT_EQ(v[2], 10.0);
    EXPECT_EQ(d.ckGetFillPatData(1, &type, v), 2);
    EXPECT_DOUBLE_EQ(v[0], -kPi / 4);
    // A count of 0 means the pattern has no values. v still holds those of pattern 1, so callers
    // must go by the count.
    EXPECT_EQ(d.ckGetFillPatData(10, &type, v), 0);
    EXPECT_EQ(d.ckGetFillPatData(20, &type, v), 5);
    EXPECT_EQ(v[1], 18.0);
}

TEST_F(Def, EditableHatchValuesFilledOnce) {
    CZlDef first;
    // 42 and the 7 used later differ from each other, so the final check can tell which record
    // supplied the process-wide value.
    first.ckGetDefFillDbl()->m_dVal[1] = 42.0;
    first.ckInitStDefFill();
    EXPECT_EQ(CZlDef::sm_bInitDefFill, 1);
    EXPECT_EQ(CZlDef::sm_zlFilldbl.m_dVal[1], 42.0);
    CZlDef second;
    second.ckGetDefFillDbl()->m_dVal[1] = 7.0;
    // sm_bInitDefFill is already 1, so this call copies nothing and the first record's 42 stays.
    // The test depends on the flag being clear at the start, which TearDown ensures after earlier
    // tests.
    second.ckInitStDefFill();
    EXPECT_EQ(CZlDef::sm_zlFilldbl.m_dVal[1], 42.0);
}

TEST_F(Def, OlderEntityTexts) {
    CZlDef d;
    // Clearing the slot first supplies the closing zero, because memcpy takes only the characters.
    // t must therefore be shorter than the slot.
    auto set = [&d](int i, const QString& t) {
        std::memset(d.m_entTx.m_szTx[i], 0, sizeof d.m_entTx.m_szTx[i]);
        std::memcpy(d.m_entTx.m_szTx[i], t.utf16(), sizeof(char16_t) * size_t(t.size()));
    };
    set(0, "ABCDEFGHIJ");
    set(1, QString::fromUtf16(u"ABCあいう"));   // the eighth byte is the start of a double-byte character
    set(2, QString::fromUtf16(u"ABあいう"));   // the eighth byte ends one
    set(3, "short");
    set(5, "not in the old form");
    ZlDefEntTx old;
    // The older form holds 8 bytes per text in a double-byte encoding, so the conversion limits
    // bytes and not characters.
    d.ckCopyEntTxEx2Old(&old);
    EXPECT_STREQ(old.m_szTx[0], "ABCDEFGH");
    // ABC takes bytes 1 to 3, あ 4 and 5, い 6 and 7, う 8 and 9. Cutting at 8 would split う, so it
    // is dropped whole and 7 bytes remain.
    EXPECT_EQ(std::strlen(old.m_szTx[1]), 7u);
    // Two letters and three double-byte characters make 2 + 6 = 8 bytes, which fit exactly.
    EXPECT_EQ(std::strlen(old.m_szTx[2]), 8u);
    EXPECT_STREQ(old.m_szTx[3], "short");
    EXPECT_STREQ(old.m_szTx[4], "");

    CZlDef back;
    back.ckCopyEntTxOld2Ex(&old);
    EXPECT_EQ(QString::fromUtf16(back.m_entTx.m_szTx[0]), "ABCDEFGH");
    EXPECT_EQ(QString::fromUtf16(back.m_entTx.m_szTx[1]), u"ABCあい");
    EXPECT_EQ(QString::fromUtf16(back.m_entTx.m_szTx[2]), u"ABあいう");
    // Slot 5 has no place in the older form, so its text does not survive the round trip.
    EXPECT_EQ(QString::fromUtf16(back.m_entTx.m_szTx[5]), "");
}

} // namespace
