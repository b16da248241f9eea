// The facade's placing of drawing files (appended pictures and symbols, file references,
// parametric pictures and symbols) and the drawing's own information (name, project, comment,
// dates, file property items).

#include "automation/base_x_parts.h"
#include "automation/base_x_util.h"
#include "automation/prop_ar_x.h"
#include "db/core/base.h"
#include "db/core/date_text.h"
#include "db/core/ent_grp.h"
#include "db/core/head_io.h"
#include "db/core/head_rec.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"
#include "db/file/native/keep_symbols.h"
#include "db/file/native/oldv.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"
#include "db/special/block.h"
#include "db/special/param_data.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "ui/files/load_drawing.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>
#include <memory>
#include <optional>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::pMethod;
using plat::PVariant;

// Hands the new drawing to the caller as a raw pointer. bxPutParam below puts it straight into a
// unique_ptr and treats null as a failed load, so the caller must take ownership and test the
// result.
CZlBase* CTvBaseX::cxLoadFile(const QString& path) {
    return zilLoadDrawingFile(GetZlBase(), path);
}

namespace {

// The block type code.
constexpr int kTypeBlock = 99;

// The application's wait cursor while it lives (nothing without a GUI application).
class BxWaitCursor {
public:
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication. Override cursors need a QGuiApplication, so in either case the guard does
    // nothing.
    BxWaitCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BxWaitCursor() {
        if (m_on) QGuiApplication::restoreOverrideCursor();
    }
    // Qt keeps override cursors on a stack, one restore for each set. A copied guard would restore
    // twice and take off a cursor that somebody else had set.
    BxWaitCursor(const BxWaitCursor&) = delete;
    BxWaitCursor& operator=(const BxWaitCursor&) = delete;

private:
    // Decided once in the constructor, so the destructor restores only a cursor that this object
    // set.
    bool m_on;
};

// The placement every placing member takes: a point, a scale and an angle in degrees.
struct BxPlace {
    tagDVT2D at{0.0, 0.0};
    double scale = 1.0;
    // Sine and cosine of angle below, kept beside it because the append calls take the pair while
    // a reference entity stores the angle. The three must change together; the defaults are those
    // of angle 0.
    double sin = 0.0;
    double cos = 1.0;
    double angle = 0.0; // radians
};

// The placement of the arguments: the path is not empty, the point a point argument, the scale
// within [1e-6, 1e15]; nothing otherwise.
std::optional<BxPlace> bxPlace(const QString& path, const PVariant& point, double scale, double degrees) {
    // Null when the argument does not give two numbers, which is tested before either coordinate
    // is read.
    const double* p = plat::pPointArg(point, 2);
    if (path.isEmpty() || !p || !std::isfinite(p[0]) || !std::isfinite(p[1])) return std::nullopt;
    // Written as a negated range so that a scale that is no number is refused too: both
    // comparisons are false for it. The angle only has to be finite; 450 degrees passes and gives
    // the same sine and cosine as 90.
    if (!(scale >= 1e-6 && scale <= 1e15) || !std::isfinite(degrees)) return std::nullopt;
    BxPlace out;
    out.at = {p[0], p[1]};
    out.scale = scale;
    out.angle = degrees * kRadPerDeg;
    out.sin = std::sin(out.angle);
    out.cos = std::cos(out.angle);
    return out;
}

// Both the head and the entities of a file are read through this test, so the two passes over one
// file pick the same reader.
bool bxIsOldV(const QString& path) {
    return zlnative::ckOldVKind(path) != zlnative::OldVKind::None;
}

// What placing a file needs of its head (old-version files by their own reader): 1 when read.
struct BxFileHead {
    // The point of the file that lands on the caller's point; scaling and turning take place about
    // it.
    tagDVT2D base{0.0, 0.0};
    int paramCn = 0;
    CZlProp props;
    // Only bxPutRef uses it, to build the frame of the reference entity.
    CKDReg2D region;
};
bool bxReadHead(CZlBase* db, const QString& path, BxFileHead& head) {
    // The region is reset before the read so that a file without one leaves it recognisable:
    // bxPutRef tests for a minimum above the maximum and then falls back to the base point.
    head.region.kPreReg();
    const int ok =
        bxIsOldV(path)
            ? db->ckAppendPreOldV(path, &head.base, &head.paramCn, &head.props, &head.region, 1, nullptr)
            : db->ckAppendPre(path, &head.base, &head.paramCn, &head.props, &head.region, 1, nullptr);
    return ok == 1;
}

// The name a symbol file gives its block: the file name without its folder, cut before its
// first full stop.
QString bxBlockName(const QString& path) {
    // The folder goes first, so a full stop in a folder name does not count. "parts.old/pump.a.b"
    // gives "pump", and a file name that begins with a full stop gives an empty block name.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

// putPic (symbol false) and putSymb: the file's entities appended as one undo step.
long bxPutFile(CTvBaseX& x, const QString& path, const BxPlace& at, int option, bool symbol, int mode) {
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    if (!db || !grp) return -1;
    BxWaitCursor wait;
    BxFileHead head;
    // The head is read before the command is opened, so a file that cannot be read leaves neither
    // an undo step nor a changed selection.
    if (!bxReadHead(db, path, head)) return -1;
    if (symbol && grp->ckGetSelCn() > 0) grp->ckSelOffAll();
    // Taken before anything is added and returned at the end. With 12 entities in the group the
    // result is 12, the zero-based place where the added ones start.
    const int count = grp->ckGetEntCn();
    // The move that carries the file's base point to the requested point. For a base of (10, 0)
    // and a target of (100, 50) it is (90, 50).
    const double dx = at.at.x - head.base.x, dy = at.at.y - head.base.y;
    // From here on the command is open, and the path below reaches ckOnCmdEnd whether or not the
    // append succeeds. A new early return between the two calls would leave it open.
    if (!db->ckOnCmdBegin(1, x.ckChainFlag(), nullptr)) return -1;
    const WORD layer = WORD(db->ckGetCZlPicInfo()->ckGetDefLayer());
    CKDReg2D region;
    region.kPreReg();
    // Both readers take the same arguments, so a change to one call belongs in the other as well.
    // The base, scale, sine and cosine describe the turn about the base point, and dx, dy the move
    // after it.
    const int added = bxIsOldV(path)
                          ? db->ckAppendOldV(path, head.base, at.scale, at.sin, at.cos, dx, dy, 0, 0,
                                             symbol ? 1 : 0, option, layer, symbol ? 1 : 0, &region, 0, 0)
                          : db->ckAppend(path, head.base, at.scale, at.sin, at.cos, dx, dy, 0, 0,
                                         symbol ? 1 : 0, option, layer, symbol ? 1 : 0, &region, 0, 0);
    // The first argument tells the command whether anything was added; an append that gives
    // nothing still closes the step, with 0.
    db->ckOnCmdEnd(added > 0 ? 1 : 0, nullptr);
    if (added <= 0) return -1;
    if (symbol) {
        const int n = grp->ckGetEntCn();
        // An appended symbol is looked for as the last entity of the group, which is why this must
        // run before anything else is added.
        CZlEnt* last = n > 0 ? grp->ckGetEntAt(n - 1) : nullptr;
        // The entity gets a duplicate because head.props is a local that goes away when this
        // function returns. A file without property items leaves the entity's own pointer as it
        // was.
        if (last && head.props.ckGetCn() > 0) last->m_pProp = head.props.ckDup();
        // Only a block takes a mode and a name. When the last entity is of another type this step
        // is passed over, and the call still succeeds.
        if (CZlBlock* block = last && last->ckType() == kTypeBlock ? CZlBlock::s_ckAsBlock(last) : nullptr) {
            grp->ckIncSel(n - 1);
            // Member mode 0 places normally, 1 above, 2 below.
            block->coSetBlkModeI(mode == 0 ? 1 : mode == 1 ? 0 : 2);
            block->m_strName = bxBlockName(path);
            grp->ckReBuildGrpCnAr(1);
        }
        grp->ckSelOffAll();
    }
    x.SetModifiedFlag(1);
    return count;
}

// The arguments are path, point, scale, angle in degrees and the option flag. A placement that
// bxPlace refuses answers -1 before the drawing is touched.
PHResult bxPutPic(PDispatch& d, PArgs a, PVariant& r) {
    const std::optional<BxPlace> at = bxPlace(a[0].str, a[1], a[2].r8, a[3].r8);
    if (!at) return retLong(r, -1);
    return retLong(r, bxPutFile(self(d), a[0].str, *at, a[4].b ? 1 : 0, false, 0));
}

PHResult bxPutSymb(PDispatch& d, PArgs a, PVariant& r) {
    const std::optional<BxPlace> at = bxPlace(a[0].str, a[1], a[2].r8, a[3].r8);
    // The unsigned cast lets one comparison cover both ends: -1 becomes 65535 and fails the test
    // against 2 just as 3 does.
    const unsigned mode = uint16_t(a[4].i2);
    if (!at || mode > 2) return retLong(r, -1);
    return retLong(r, bxPutFile(self(d), a[0].str, *at, a[5].b ? 1 : 0, true, int(mode)));
}

// putRefPic (symbol false) and putRefSymb: one reference entity framing the file's region.
PHResult bxPutRef(PDispatch& d, PArgs a, PVariant& r, bool symbol) {
    CTvBaseX& x = self(d);
    const std::optional<BxPlace> at = bxPlace(a[0].str, a[1], a[2].r8, a[3].r8);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    if (!at || !db || !grp) return retLong(r, -1);
    BxWaitCursor wait;
    BxFileHead head;
    // Only the head of the file is read here. The drawing receives a single entity that holds the
    // path, the placement and a frame, not the file's entities.
    if (!bxReadHead(db, a[0].str, head)) return retLong(r, -1);
    const int count = grp->ckGetEntCn();
    // Owned here until the group takes it, so the early return for a command that does not open
    // frees the entity.
    std::unique_ptr<CZlRefEnt> ref(symbol ? static_cast<CZlRefEnt*>(new CZlRsym(grp))
                                          : static_cast<CZlRefEnt*>(new CZlRpict(grp)));
    ref->ckLoadDefAttr(db, 0xFFFF);
    ref->m_vtIns = at->at;
    ref->m_dAngle = at->angle;
    ref->m_dScale = at->scale;
    ref->coSetPathRef(a[0].str);
    if (head.props.ckGetCn() > 0) ref->m_pProp = head.props.ckDup();
    // A file that stored no region frames its base point.
    CKDReg2D g = head.region;
    if (!(g.vmin.x <= g.vmax.x && g.vmin.y <= g.vmax.y)) g.kInit(head.base);
    // The corners run round the rectangle from the minimum corner, still in the file's
    // coordinates. The call below turns them into drawing coordinates in place.
    ref->m_vtFrame[0] = {g.vmin.x, g.vmin.y};
    ref->m_vtFrame[1] = {g.vmax.x, g.vmin.y};
    ref->m_vtFrame[2] = {g.vmax.x, g.vmax.y};
    ref->m_vtFrame[3] = {g.vmin.x, g.vmax.y};
    // Same placement as in bxPutFile: scale and turn about the base point, then move by the target
    // minus the base. A corner that lies on the base point therefore ends exactly on the insertion
    // point.
    _kTransSRMMiVt2Ds(4, ref->m_vtFrame, &head.base, at->scale, at->sin, at->cos, at->at.x - head.base.x,
                      at->at.y - head.base.y, 0, 0);
    if (!db->ckOnCmdBegin(1, x.ckChainFlag(), nullptr)) return retLong(r, -1);
    // The release hands the entity to the group inside the open command, so it belongs to that
    // undo step.
    grp->ckInc(ref.release(), 1, 0, nullptr);
    db->ckOnCmdEnd(1, nullptr);
    x.SetModifiedFlag(1);
    return retLong(r, count);
}

PHResult bxPutRefPic(PDispatch& d, PArgs a, PVariant& r) {
    return bxPutRef(d, a, r, false);
}
PHResult bxPutRefSymb(PDispatch& d, PArgs a, PVariant& r) {
    return bxPutRef(d, a, r, true);
}

// The symbol mode a parametric symbol file places with: its leading symbol's, else normal.
int bxSymbMode(CZlBase& source) {
    CZlEntGrp* root = source.thisEntGrpRoot();
    CZlEnt* first = root && root->ckGetEntCn() > 0 ? root->ckGetEntAt(0) : nullptr;
    // The field is read only after the type test, since it means something for that type alone. An
    // empty source, or one that starts with another type, counts as 1.
    const int mode = first && first->ckType() == 27 ? first->m_bySymb : 1;
    // Only 3 and 5 pass through; a stored 2 or 4, for example, places as 1.
    return mode == 3 || mode == 5 ? mode : 1;
}

// putParamPic (symbol false) and putParamSymb: the file loaded, its parameters executed with
// the parameter file's values, and the result placed as one undo step.
PHResult bxPutParam(PDispatch& d, PArgs a, PVariant& r, bool symbol) {
    CTvBaseX& x = self(d);
    const std::optional<BxPlace> at = bxPlace(a[0].str, a[2], a[3].r8, a[4].r8);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    // The parameter file's path is required even when the drawing turns out to have no parameters
    // and the file is not opened.
    if (!at || a[1].str.isEmpty() || !db || !grp) return retLong(r, -1);
    BxWaitCursor wait;
    const int count = grp->ckGetEntCn();
    std::unique_ptr<CZlBase> source;
    if (symbol) {
        // Lives only to the closing brace, so it covers this load and no later one. That scope is
        // why the same load stands in both branches.
        const CKKeepSymbolsOnRead keep;
        source.reset(x.cxLoadFile(a[0].str));
    } else {
        source.reset(x.cxLoadFile(a[0].str));
    }
    if (!source) return retLong(r, -1);
    // A drawing without parameters is placed as it was loaded. Otherwise a failure to read the
    // values or to execute them returns here, before the target drawing has changed.
    if (source->ckGetParamCn() > 0) {
        QStringList values;
        if (!_ZlLoadParamData(a[1].str, values)) return retLong(r, -1);
        if (!source->cxCmdAutoExecParam(values, a[6].b ? 1 : 0)) return retLong(r, -1);
    }
    // Read after the parameters have been executed, so the placement starts from the source in its
    // final state.
    const tagDVT2D base = source->theZlRef().m_vtBase;
    const double dx = at->at.x - base.x, dy = at->at.y - base.y;
    const WORD layer = WORD(db->ckGetCZlPicInfo()->ckGetDefLayer());
    const double unitLen = db->ckGetCZlEnv()->kGetUnitLenSize();
    const int option = a[5].b ? 1 : 0;
    int added = 0;
    // No ckOnCmdBegin here, unlike bxPutFile: the chain flag goes to the group's own command. The
    // source is only lent to it and is freed when this function returns.
    const int ok = symbol ? grp->ckCmdPutSym(source.get(), nullptr, &source->theZlProp(), bxSymbMode(*source),
                                             x.ckChainFlag(), &added, base, at->scale, at->sin, at->cos, dx,
                                             dy, 0, 0, option, layer, 0, unitLen, nullptr, 0)
                          : grp->ckCmdPutPic(source.get(), x.ckChainFlag(), &added, base, at->scale, at->sin,
                                             at->cos, dx, dy, 0, 0, option, layer, 0, unitLen, nullptr, 0);
    // Runs before the result is tested, so the selection is cleared after a failed symbol
    // placement too.
    if (symbol) grp->ckSelOffAll();
    if (!ok || added <= 0) return retLong(r, -1);
    x.SetModifiedFlag(1);
    return retLong(r, count);
}

PHResult bxPutParamPic(PDispatch& d, PArgs a, PVariant& r) {
    return bxPutParam(d, a, r, false);
}
PHResult bxPutParamSymb(PDispatch& d, PArgs a, PVariant& r) {
    return bxPutParam(d, a, r, true);
}

// ---- drawing information ----

enum class BxInfo { Name, Project, Comment };

char16_t* bxInfoField(CZlFileAtt& att, BxInfo which) {
    switch (which) {
    case BxInfo::Name:
        return att.m_szName;
    case BxInfo::Project:
        return att.m_szProject;
    case BxInfo::Comment:
        return att.m_szComment;
    }
    // Reached only by a value outside the three enumerators; it keeps every path returning a valid
    // field.
    return att.m_szName;
}

// The field is a template argument, so each instantiation has the plain signature that the member
// table needs. Without a database the answer is an empty string, not an error.
template <BxInfo W> PHResult bxGetInfo(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return retString(r, QString());
    return retString(r, zlhead::unitsText(bxInfoField(db->theZlFileAtt(), W), CZlFileAtt::kTextMax + 1));
}

// The first 20 characters of the text, never half a surrogate pair.
QStringView bxInfoText(const QString& text) {
    qsizetype n = std::min<qsizetype>(text.size(), CZlFileAtt::kTextMax);
    // The second test guards the read of at(n): a text that was not cut has no unit there. For 25
    // units with a pair at indexes 19 and 20, the cut at 20 would split it, so 19 units are kept.
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate()) --n;
    return QStringView(text).left(n);
}

// A setter has no result value to carry a failure, so a missing database is reported as an
// automation error. A text that is too long is shortened by bxInfoText, not refused.
template <BxInfo W> PHResult bxSetInfo(PDispatch& d, PArgs a, PVariant&) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return plat::P_E_FAIL;
    zlhead::putUnits(bxInfoField(db->theZlFileAtt(), W), CZlFileAtt::kTextMax + 1, bxInfoText(a[0].str));
    self(d).SetModifiedFlag(1);
    return plat::P_S_OK;
}

// One body serves both dates; the template argument picks the stored value. There is no setter for
// either in the table below.
template <bool Created> PHResult bxGetDate(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return retString(r, QString());
    const CZlFileAtt& att = db->theZlFileAtt();
    return retString(r, duDateText(Created ? att.m_iCreated : att.m_iUpdated));
}

PHResult bxSetFilePropArrayEx(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    // Null when the argument is not a property list object; the answer is then 0 and the drawing
    // keeps its items.
    const CxPropAr* list = CxPropAr::s_ckFromArg(a[0]);
    if (!db || !list) return retShort(r, 0);
    // The list's items are duplicated into the drawing, so the client's object stays its own.
    list->thisProp()._ckDup(db->theZlProp());
    self(d).SetModifiedFlag(1);
    return retShort(r, 1);
}

} // namespace

std::span<const plat::PMember> bxFileMembers() {
    // The kinds listed for a member are the arguments its function reads by index: putSymb has six
    // and bxPutSymb reads a[0] to a[5]. Change both together. The table is static because the
    // returned span only points at it.
    static constexpr plat::PMember kMembers[] = {
        pMethod("putPic", PKind::Long, {kT, kV, kD, kD, kB}, bxPutPic),
        pMethod("putSymb", PKind::Long, {kT, kV, kD, kD, kS, kB}, bxPutSymb),
        pMethod("putRefPic", PKind::Long, {kT, kV, kD, kD}, bxPutRefPic),
        pMethod("putRefSymb", PKind::Long, {kT, kV, kD, kD}, bxPutRefSymb),
        pMethod("putParamPic", PKind::Long, {kT, kT, kV, kD, kD, kB, kB}, bxPutParamPic),
        pMethod("putParamSymb", PKind::Long, {kT, kT, kV, kD, kD, kB, kB}, bxPutParamSymb),
        pMethod("GetDrawingName", PKind::String, {}, bxGetInfo<BxInfo::Name>),
        pMethod("SetDrawingName", PKind::Void, {kT}, bxSetInfo<BxInfo::Name>),
        pMethod("GetProjectName", PKind::String, {}, bxGetInfo<BxInfo::Project>),
        pMethod("SetProjectName", PKind::Void, {kT}, bxSetInfo<BxInfo::Project>),
        pMethod("GetCommentStr", PKind::String, {}, bxGetInfo<BxInfo::Comment>),
        pMethod("SetCommentStr", PKind::Void, {kT}, bxSetInfo<BxInfo::Comment>),
        pMethod("SetFilePropArrayEx", PKind::Short, {kO}, bxSetFilePropArrayEx),
        pMethod("GetCreateTime", PKind::String, {}, bxGetDate<true>),
        pMethod("GetModifiTime", PKind::String, {}, bxGetDate<false>),
    };
    return kMembers;
}
