// The record writer of the save-as-older conversions, the tally of the records a section
// holds, the automatic block names, and the dispatch of one section entity to its
// down-conversion.

#include "db/file/records/older_write.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "db/file/records/v4_io.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/special/symb.h"
#include "db/special/toler_data.h"
#include "db/text/dim.h"
#include "db/text/tx_ptr_ent.h"

#include <map>
#include <memory>
#include <vector>

using namespace zlrec;

namespace {

// Tally state is global, so writers can report a record without being handed the tally.
// RecordTally saves and restores these three values together.
int g_tallyCount = 0;
bool g_tallyOn = false;
int g_bodyDepth = 0;

std::map<QString, int>& gtNameCounters() {
    // Lives as long as the program, so numbering runs on between saves until _ohPreGtEntWriteAsOld
    // clears it.
    static std::map<QString, int> counters;
    return counters;
}

// Keeps flags and symbol-member mark of an entity during a write.
class OlderKeep {
public:
    explicit OlderKeep(CZlEnt* ent) : m_ent(ent), m_flags(ent->m_wFlag), m_symb(ent->m_bySymb) {}
    ~OlderKeep() {
        // Runs on exceptions too, so a failed write doesn't leave the drawing's own entity with
        // altered flags.
        m_ent->m_wFlag = m_flags;
        m_ent->m_bySymb = m_symb;
    }
    OlderKeep(const OlderKeep&) = delete;
    OlderKeep& operator=(const OlderKeep&) = delete;

private:
    CZlEnt* m_ent;
    WORD m_flags;
    BYTE m_symb;
};

} // namespace

// ---------------------------------------------------------------- tally

// A tally started inside another (a file written while a section is written) counts its own
// records; the outer one resumes afterwards.
zlolder::RecordTally::RecordTally() : m_active(true) {
    m_outerOn = g_tallyOn;
    m_outerCount = g_tallyCount;
    m_outerDepth = g_bodyDepth;
    g_tallyOn = true;
    g_tallyCount = 0;
    g_bodyDepth = 0;
}

zlolder::RecordTally::~RecordTally() {
    // Puts back the state found at construction, so nested tallies must end in the reverse order
    // of their start.
    g_tallyOn = m_outerOn;
    g_tallyCount = m_outerCount;
    g_bodyDepth = m_outerDepth;
}

int zlolder::RecordTally::count() const {
    return g_tallyCount;
}

void zlolder::RecordTally::add() {
    // Records written while a Body exists are part of another record's contents and are not
    // counted.
    if (g_tallyOn && g_bodyDepth == 0) ++g_tallyCount;
}

zlolder::RecordTally::Body::Body() {
    // Counts depth instead of setting a flag, so bodies can nest. A tally started inside a body
    // begins again at depth 0 and restores the outer depth before that body ends.
    ++g_bodyDepth;
}
zlolder::RecordTally::Body::~Body() {
    --g_bodyDepth;
}

zlolder::MemberMark::MemberMark(CZlEnt* ent, bool on) : m_ent(ent), m_symb(ent->m_bySymb) {
    // With on false the mark is left alone; the destructor writes back the saved value in both
    // cases.
    if (on) ent->m_bySymb = 1;
}
zlolder::MemberMark::~MemberMark() {
    m_ent->m_bySymb = m_symb;
}

zlolder::ZilFontScope::ZilFontScope(CZlEntGrp& grp, CZlEnt* ent, bool on, CZlFont* oldTable)
    : m_grp(grp), m_ent(ent), m_on(on) {
    if (!m_on) return;
    // An old font table selects the V4 conversion. The results in m_first and m_second are what
    // the destructor needs to undo the change, so the group and the entity must outlive this
    // scope.
    m_first = oldTable ? grp.ckModifyV4Font(ent, oldTable, m_second) : grp.ckModifyZilFont(ent, m_second);
}
zlolder::ZilFontScope::~ZilFontScope() {
    if (m_on) m_grp.ckModifyBakZilFont(m_ent, m_first, m_second);
}

// ---------------------------------------------------------------- record writer

int zlOlderRecordMode(int target) {
    // Targets up to 3 share mode 2; from 4 on, the mode is the target itself.
    return target <= 3 ? 2 : target;
}

void _ckWriteEntRecord(CZlEntGrp* grp, CZlEnt* ent, int mode, plat::CFile* file, int symbMode) {
    const bool member = symbMode == 2;
    if (mode == 2) {
        // The oldest layout's framing (it tallies its records itself).
        zlv4::writeRecord(file, ent, false, member);
        return;
    }
    // From here on the live entity is changed for the write, and keep restores it on leaving the
    // function.
    OlderKeep keep(ent);
    if (member) {
        // A member keeps no flag but CLINE, and its mark is cleared. Other entities lose just the
        // SELECTED flag and keep their mark.
        ent->m_wFlag &= WORD(_CZlEntAttr::CLINE);
        ent->m_bySymb = 0;
    } else {
        ent->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    }
    if (mode < 2) {
        // Keeps records written by ckWriteOldV from being tallied as records of the section.
        zlolder::RecordTally::Body body;
        ent->ckWriteOldV(file, grp);
        return;
    }
    zlolder::writeFramedZil(file, ent->ckType(), [&] { ent->ckWriteZil(file, mode); });
}

void _ohWriteEnt(CZlEnt* ent, plat::CFile* file, CZlEntGrp* grp, int mode, int symbMode) {
    // The same write with the parameters in another order.
    _ckWriteEntRecord(grp, ent, mode, file, symbMode);
}

// ---------------------------------------------------------------- automatic names

QString s_ohGetAutoGtEntBlockName(int type) {
    QString form;
    switch (type) {
    case 23:
        form = QStringLiteral("Baln_B");
        break;
    case 24:
    case 57:
        form = QStringLiteral("Makr_B");
        break;
    case 56:
        form = QStringLiteral("Baln2_B");
        break;
    case 60:
        form = QStringLiteral("Toler_");
        break;
    case 61:
        form = QStringLiteral("TolLn_");
        break;
    case 62:
        form = QStringLiteral("Datum_");
        break;
    default:
        form = QStringLiteral("E%1_").arg(type);
        break;
    }
    // A new prefix starts at 0, so its first name ends in 0001. Types 24 and 57 share a prefix and
    // thus a counter: one of each gives Makr_B0001 and Makr_B0002. Numbers above 9999 simply get
    // longer.
    const int n = ++gtNameCounters()[form];
    return form + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

void _ohPreGtEntWriteAsOld() {
    // Has to run before a save if its names are to start at 0001 again.
    gtNameCounters().clear();
}

// ---------------------------------------------------------------- section entities

CZlEnt* zlolder::olderSymbol(CZlEntGrp& grp, const tagDVT2D& ins, const QString& name) {
    // The caller owns the returned symbol. Defaults are loaded first so that the values set below
    // win, and the region is computed last, when position, scale and name are in place.
    auto* symb = new CZlSymb();
    if (CZlBase* base = grp.thisDbBase()) {
        symb->ckLoadDef(base, 0);
        symb->ckLoadDefAttr(base, 0xFFFF);
    }
    symb->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    symb->m_bySymb = 1;
    symb->m_vtIns = ins;
    symb->m_dAngle = 0.0;
    symb->m_dScale = 1.0;
    symb->m_strName = name;
    symb->ckCalReg2D(nullptr, &grp);
    return symb;
}

namespace {

using OwnedParts = std::vector<std::unique_ptr<CZlEnt, CKObjZilDel>>;

// The first leader point of a tolerancing entity (the origin without one).
tagDVT2D gtInsertion(CZlEnt* ent) {
    if (auto* l = dynamic_cast<_CTvTolerL*>(ent))
        if (l->m_pts.ckGetCn() > 0) return l->m_pts.GetAt(0);
    tagDVT2D pts[64];
    // The call with a null buffer yields the count, which is checked against the 64 places before
    // the points are fetched. More points than that fall through to the origin.
    if (ent->ckGetFeatureVts(nullptr) > 0 && ent->ckGetFeatureVts(nullptr) <= 64 &&
        ent->ckGetFeatureVts(pts) > 0)
        return pts[0];
    return {0.0, 0.0};
}

// A tolerance frame, leader or datum for revision 11 and below: its drawing entities as a
// block record (revision 11, outside symbols) or as symbol members (with a symbol of their
// own outside symbols).
int tolerancingAsOlder(CZlEntGrp& grp, plat::CFile* file, CZlEnt* ent, int rev) {
    auto* gt = dynamic_cast<CZlGtEnt*>(ent);
    std::vector<CZlEnt*> made;
    if (gt) gt->ckDup2Block(made, &grp);
    // Takes ownership of the parts at once, so they are freed if a write below throws.
    OwnedParts parts;
    for (CZlEnt* p : made)
        parts.emplace_back(p);
    // Without parts no record is written, yet the result is the same 2 as after a conversion.
    if (parts.empty()) return 2;
    const int mode = zlOlderRecordMode(rev);
    const int type = ent->ckType();
    const bool member = ent->ckIsSymbolized() != 0;
    if (rev == 11 && !member) {
        std::unique_ptr<CZlEnt, CKObjZilDel> owned(new CZlBlock(&grp));
        auto* blk = static_cast<CZlBlock*>(owned.get());
        static_cast<_CZlEntAttr&>(*blk) = *ent;
        blk->m_wFlag &= WORD(~(_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED));
        blk->m_bySymb = 0;
        blk->m_vtIns = gtInsertion(ent);
        blk->m_dAngle = 0.0;
        blk->m_dScale = 1.0;
        blk->m_strName = s_ohGetAutoGtEntBlockName(type);
        for (auto& p : parts) {
            p->m_bySymb = 0;
            // release() hands the part over to the block's group. The region is computed after
            // this loop because it depends on the contents.
            blk->thisGrp()->ckInc(p.release(), 1, 0, nullptr);
        }
        blk->ckCalReg2D(nullptr, &grp);
        _ckWriteEntRecord(&grp, blk, mode, file, 0);
        return 2;
    }
    if (!member) {
        std::unique_ptr<CZlEnt, CKObjZilDel> symb(
            zlolder::olderSymbol(grp, gtInsertion(ent), s_ohGetAutoGtEntBlockName(type)));
        // Replaces the defaults loaded by olderSymbol with the source's attributes; the flags and
        // the mark are therefore set again afterwards. The symbol's record must precede those of
        // its members.
        static_cast<_CZlEntAttr&>(*symb) = *ent;
        symb->m_wFlag &= WORD(~(_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED));
        symb->m_bySymb = 1;
        _ckWriteEntRecord(&grp, symb.get(), mode, file, 0);
    }
    for (auto& p : parts) {
        // gtPartAttr cleared CLINE on the parts, so the source's own setting is brought back here.
        p->m_wFlag |= WORD(ent->m_wFlag & _CZlEntAttr::CLINE);
        p->m_bySymb = 1;
        // Mode 0 keeps the mark just set; with symbMode 2 the writer would clear it.
        _ckWriteEntRecord(&grp, p.get(), mode, file, 0);
    }
    return 2;
}

constexpr int kTypeNurbsOlder = 58;

bool isOlderDimType(int t) {
    return (t >= 12 && t <= 20) || t == 71;
}
bool isTxPointerType(int t) {
    return t == 23 || t == 24 || t == 56 || t == 57;
}

} // namespace

// Returns 0 when the entity is not converted here. Revisions at or above the current one need no
// conversion.
int zlolder::convertSectionEnt(CZlEntGrp& grp, plat::CFile* file, CZlEnt* ent, int rev) {
    if (rev >= CZlHead::kCurRevision) return 0;
    const int type = ent->ckType();
    if (isOlderDimType(type)) {
        auto* dim = dynamic_cast<CZlDim*>(ent);
        return dim ? grp.ckChxDim2Compatible(file, dim, rev, 1) : 0;
    }
    if (isTxPointerType(type) && rev < 12) {
        auto* ptr = dynamic_cast<CZlTxPtrEnt*>(ent);
        // From revision 9 the shapes those revisions know are written as they are.
        const bool convert = rev < 9 || (ptr && !ptr->ckIsCompatible() && !ptr->ckIsSlotType());
        if (convert) return grp.ckChxDTxPointer2Symb(file, ent, rev, ent->m_bySymb);
        return 0;
    }
    if (CZlGtEnt::s_ckIsGtType(type) && rev <= 11) return tolerancingAsOlder(grp, file, ent, rev);
    // Free curves are read from revision 11: before, the spline made from the curve.
    if (type == kTypeNurbsOlder && rev >= 4 && rev <= 10) {
        std::unique_ptr<CZlEnt, CKObjZilDel> spline(static_cast<CZlNurbs*>(ent)->ckMakeMSpline());
        // Throws instead of returning 0, so a curve that can't be turned into a spline stops the
        // write.
        if (!spline) throw plat::CFileException(plat::CFileException::genericException);
        static_cast<_CZlEntAttr&>(*spline) = *ent;
        spline->m_bySymb = ent->m_bySymb;
        // rev can serve as the mode directly, because zlOlderRecordMode leaves values from 4 up
        // unchanged.
        _ckWriteEntRecord(&grp, spline.get(), rev, file, 0);
        return 2;
    }
    return 0;
}
