/*
 * Keeps an entity that stands for another drawing file: a path, an insertion point, scale, angle
 * and a four-point frame, with the file's contents loaded on demand into a group it owns.
 * coGetPathRef settles which path is used and sets m_iState. coUpdateRef builds on that: it renews
 * the frame when the file time differs and fills the group when asked. Drawing, printing, colour
 * and block queries call it first and then work on the group. Moving, scaling and rotating change
 * the stored placement and the loaded contents together, so that a later load lands in the same
 * place.
 */
#include "db/special/ref_ent.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/file/native/file_ref.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"
#include "db/geom/vec_angle.h"
#include "db/special/member_ctx.h"
#include "db/special/ref_path.h"
#include "db/special/symb.h"
#include "res/zil_res.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// Used both for the scale and for the angle, which is in radians.
constexpr double kTolRefEnt = 1e-6;

// The comparison and the change of scale and angle both ask this, so a value left out of one is
// left out of the other.
bool takesRefEnt(BYTE b) { return (b & ZLMAP_CHECKED) && !(b & ZLMAP_NA); }

// Restores the loading switch of referenced files when a load ends.
class LoadSwitch {
public:
    // The former value is kept rather than assumed to be 0, so a load started within another load
    // does not switch the outer one off. The destructor restores it on every way out.
    LoadSwitch() : m_saved(_CKMVar::sm_bSXFConvert) { _CKMVar::sm_bSXFConvert = 1; }
    ~LoadSwitch() { _CKMVar::sm_bSXFConvert = m_saved; }
    // A copy would restore the switch a second time, at the end of its own life.
    LoadSwitch(const LoadSwitch&) = delete;
    LoadSwitch& operator=(const LoadSwitch&) = delete;

private:
    int m_saved;
};

int isAbleBlockRefEnt(CZlRefEnt* ref, int depth);

// Counts the entities a block made of grp would hold; -1 when a nested reference cannot
// become a block.
int countBlockable(CZlEntGrp* grp, int depth) {
    int n = 0;
    for (CZlEnt* e : grp->theEntAr()) {
        const int type = e->ckType();
        // Symbolized entities do not count, except those of type 27.
        if (e->ckIsSymbolized() && type != 27) continue;
        // A nested reference counts as one entity however much it holds, but it has to be usable
        // as a block itself. One that is not ends the count at once.
        if (CZlRefEnt* r = CZlRefEnt::s_ckCast(e)) {
            if (!isAbleBlockRefEnt(r, depth + 1)) return -1;
            ++n;
            continue;
        }
        if (type == 44 || type == 45 || type == 70) continue;
        ++n;
    }
    return n;
}

// Calls itself through countBlockable for nested references. The depth is tested first because
// _coIsAbleBlock loads the file, and files that refer to each other would otherwise go on loading.
int isAbleBlockRefEnt(CZlRefEnt* ref, int depth) {
    if (depth > zlrefpath::kMaxRefNest || !ref->_coIsAbleBlock()) return 0;
    // Both 0 (nothing to hold) and -1 (an unusable nested reference) give 0.
    return countBlockable(ref->thisGrp(), depth) > 0 ? 1 : 0;
}

} // namespace

bool _kGetDirectory(const QString& path, QString& folder) {
    // A separator at position 0 gives an empty folder, so a file directly under the root is
    // reported as having none.
    const qsizetype at = zlrefpath::lastSep(path);
    folder = at < 0 ? QString() : path.left(at);
    return !folder.isEmpty();
}

// The separator stays on: "dir/a.x" gives "dir/". Without a separator the position is -1, the
// length 0 and the result empty.
QString _kGetDirectoryPart(const QString& path) { return path.left(zlrefpath::lastSep(path) + 1); }

int _kGetFileTvTime(const QString& path, int64_t& out) {
    // Read through a local because qint64 and int64_t can be different types, and a reference to
    // one does not bind to the other. On failure out is left alone.
    qint64 t = 0;
    if (!zlrefpath::getFileTime(path, t)) return 0;
    out = t;
    return 1;
}

// ---- reference data ----

void _CTvRef::_ckCopy_CTvRef(_CTvRef& target) const {
    if (&target == this) return;
    target.m_vtIns = m_vtIns;
    for (int i = 0; i < 4; ++i) target.m_vtFrame[i] = m_vtFrame[i];
    target.m_dAngle = m_dAngle;
    target.m_dScale = m_dScale;
    target.m_strPath = m_strPath;
    target.m_strPathFound = m_strPathFound;
    target.m_iState = m_iState;
    target.m_tmFile = m_tmFile;
}

CZlEntGrp* _CTvRefEnt::thisGrpPa() const { return m_pGrp ? m_pGrp->thisGrpPa() : nullptr; }
CZlBase* _CTvRefEnt::thisDbBase() const { return m_pGrp ? m_pGrp->thisDbBase() : nullptr; }
int _CTvRefEnt::coGetEntCn() const { return m_pGrp ? m_pGrp->ckGetEntCn() : 0; }

int _CTvRefEnt::_ckCopy_CTvRefEnt(_CTvRefEnt& target) const {
    if (&target == this) return 1;
    _ckCopy_CTvRef(target);
    // Without a group on either side the reference data alone is copied and the copy still
    // succeeds. The load state is then not passed on, as it would claim contents that did not come
    // along.
    if (!m_pGrp || !target.m_pGrp) return 1;
    target.m_dwLoad = m_dwLoad;
    return m_pGrp->_ckCopy_ZlEntGrp(*target.m_pGrp);
}

// ---- reference entity ----

CZlRefEnt::CZlRefEnt(CZlEntGrp* grp) {
    m_pGrp.reset(new CZlEntGrp(grp ? grp->thisDbBase() : nullptr, grp, this));
}

CZlRefEnt::~CZlRefEnt() = default;

int CZlRefEnt::s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps) {
    out = text;
    if (withProps && props) {
        QString extra;
        if (props->_ckGetDrawCZlProp(extra) && !extra.isEmpty()) out += QStringLiteral("\r\n") + extra;
    }
    // The length lets ckDraw skip the label when there is nothing to write.
    return int(out.size());
}

CZlRefEnt* CZlRefEnt::s_ckCast(CZlEnt* e) {
    // Types 28 and 29 are the ones held by this class, so the static cast is valid for them alone.
    // A null entity gives null.
    return e && (e->ckType() == 28 || e->ckType() == 29) ? static_cast<CZlRefEnt*>(e) : nullptr;
}

bool CZlRefEnt::s_ckIsOldVPath(const QString& path) {
    // Decides between the two families of load calls, in loadInto and in ckChxDirectory. Case does
    // not matter: ".PI3" counts as well.
    const QString tail = path.right(4);
    return tail.compare(u".pi3", Qt::CaseInsensitive) == 0 || tail.compare(u".sy3", Qt::CaseInsensitive) == 0;
}

int CZlRefEnt::coGetRefNest() const {
    // Climbs the parent groups and counts those that belong to a reference; other groups are
    // passed without counting. A reference within two others gives 2. The limit of 4096 steps ends
    // the climb if the parents form a ring.
    int n = 0, depth = 0;
    for (CZlEntGrp* g = thisGrpPa(); g && depth < 4096; g = g->thisGrpPa(), ++depth)
        if (s_ckCast(g->thisEntPa())) ++n;
    return n;
}

// ---- path and state ----

void CZlRefEnt::coSetPathRef(const QString& path) {
    // The state and the found path describe the old path, so they are dropped together with it.
    m_strPath = path;
    m_iState = ST_UNKNOWN;
    m_strPathFound.clear();
}

int CZlRefEnt::ckGetDirectory(QString& folder) const { return _kGetDirectory(m_strPath, folder) ? 1 : 0; }

int CZlRefEnt::coGetPathRef(CZlBase* base, QString& out) {
    // The search runs only in save state 0. In other states the result of the last search stands.
    if (base && base->m_iSaveState == 0) {
        QString found;
        int stage = 0;
        const bool hit = m_pGrp && m_pGrp->coGetRPicPath(m_strPath, _CKMVar::sm_uRPicSrchFlags, found, stage);
        m_iState = hit ? stage : ST_NOTFOUND;
        // m_strPathFound is filled only for a stage above 1, and the choice of out below relies on
        // that. A file found at stage 1 is reached by m_strPath itself.
        if (m_iState > 1)
            m_strPathFound = found;
        else
            m_strPathFound.clear();
    }
    if (m_iState < 2) {
        out = m_strPath;
    } else {
        out = m_strPathFound;
        // A drawing saved under a name keeps the path where the file was found.
        if (base && base->m_iSaveState == 1) {
            m_strPath = m_strPathFound;
            // out was set before this, so the caller still gets the found path while
            // m_strPathFound is emptied. The state returned is the new one.
            m_iState = ST_STORED;
            m_strPathFound.clear();
        }
    }
    return m_iState;
}

int CZlRefEnt::_coGetLabelStrRef(CZlBase* base, QString& out, int& state) {
    QString path;
    state = coGetPathRef(base, path);
    return s_ckGetLabelStrWithProp(path, m_pProp.get(), out, zllabel::propSwitch(base));
}

int CZlRefEnt::_ckIsRefModified(int64_t& time) {
    // A file whose time cannot be read counts as unmodified, so contents already loaded are kept.
    if (!_kGetFileTvTime(theZlPathRef(), time)) return 0;
    // A different time is enough, not only a later one: an older file put in its place is noticed
    // too.
    return time != m_tmFile ? 1 : 0;
}

// ---- loading ----

int CZlRefEnt::loadInto(const QString& path, int asSymbol, CZlEntGrp* target, CKDReg2D* extent) {
    // The target needs a database, since that does the reading. Without one nothing is loaded and
    // the result is 0.
    CZlBase* base = target ? target->thisDbBase() : nullptr;
    if (!base) return 0;
    zlmember::Context ctx(target, nullptr);
    LoadSwitch loading;
    int stage = 0;
    QString used;
    // The insertion point, scale and angle go with the call, so the contents are placed with the
    // stored values and need no transformation afterwards.
    return s_ckIsOldVPath(path)
               ? base->ckAppendRefOldV(path, asSymbol, target, &m_vtIns, m_dScale, m_dAngle, extent, 0x8000, &stage,
                                       &used)
               : base->ckAppendRef(path, asSymbol, target, &m_vtIns, m_dScale, m_dAngle, extent, 0x8000, &stage,
                                   &used);
}

// Gives -1 when the path is not resolved, -2 when reading or loading failed, 0 when loaded
// contents are still current and 1 otherwise. With load 0 a changed file has just its head read,
// for the frame.
int CZlRefEnt::coUpdateRef(int load) {
    QString path;
    if (coGetPathRef(thisDbBase(), path) < 0) return -1;
    int64_t time = 0;
    const int modified = _ckIsRefModified(time);
    if (modified) {
        CZlRef rec;
        if (!_kLoadZlFileRef(zlrefpath::localPath(path), &rec)) return -2;
        CKDReg2D reg;
        reg.kPreReg();
        reg.kExpand(rec.m_reg.vmin);
        reg.kExpand(rec.m_reg.vmax);
        s_ckCalRefBox(m_vtFrame, m_vtIns, rec.m_vtBase, reg, m_dScale, m_dAngle);
        // Taken over only after the head was read, so a failed read is tried again on the next
        // call.
        m_tmFile = time;
        coInvalidate();
    }
    if (!load) {
        // The contents now stand for an older file: the next load takes the new one.
        if (modified && m_dwLoad != LOAD_NONE) m_dwLoad = LOAD_NONE;
        return 1;
    }
    // A failed load also differs from LOAD_NONE, so it is not repeated at each drawing but only
    // once the file changes.
    if (m_dwLoad != LOAD_NONE && !modified) return 0;
    const auto failed = [this] {
        m_iState = ST_FAILED;
        m_strPathFound.clear();
        m_dwLoad = LOAD_FAILED;
        return -2;
    };
    // A reference nested this deep in references is a loop or a hostile drawing.
    if (!m_pGrp || coGetRefNest() >= zlrefpath::kMaxRefNest) return failed();
    // The group is emptied before the load because loading appends; otherwise a changed file would
    // be added to its old contents.
    m_pGrp->ckEmpty();
    m_pGrp->theEntCn().ckEmpty();
    m_pGrp->coInvalidate();
    if (loadInto(path, ckType() == 28, m_pGrp.get(), nullptr) <= 0) return failed();
    // Has to wait until the contents are complete.
    m_pGrp->coBuildTrimFig();
    m_dwLoad = LOAD_DONE;
    coInvalidate();
    return 1;
}

// Appends the contents to a foreign group, for which the entity's own group and load state are
// neither used nor changed.
int CZlRefEnt::coAppendRef(int asSymbol, CZlEntGrp* target, CKDReg2D* extent) {
    if (!target) return 0;
    QString path;
    // State 0 is refused here, while coUpdateRef goes on with it.
    if (coGetPathRef(target->thisDbBase(), path) <= 0) return 0;
    const int r = loadInto(path, asSymbol, target, extent);
    if (r <= 0) {
        m_iState = ST_FAILED;
        m_strPathFound.clear();
    }
    return r;
}

int CZlRefEnt::_coIsAbleBlock() {
    // The result is ignored on purpose: what counts is whether the group holds entities
    // afterwards.
    coUpdateRef(1);
    return coGetEntCn() > 0 ? 1 : 0;
}

int CZlRefEnt::coIsAbleBlock() { return isAbleBlockRefEnt(this, 0); }

int CZlRefEnt::coGetColorUsedMap(CZlBase*, BYTE* map) {
    coUpdateRef(1);
    if (coGetEntCn() == 0 || !map) return 0;
    return m_pGrp->coGetColorUsedMap(map, 1, 1);
}

int CZlRefEnt::coIsEmbedContents() {
    // The switch is asked first so that nothing is loaded while embedding is off.
    if (!_CKMVar::sm_bEmbedRef) return 0;
    coUpdateRef(1);
    return coGetEntCn() > 0 ? 1 : 0;
}

// ---- geometry ----

int CZlRefEnt::coIsTransAble() { return m_pGrp ? 1 : 0; }

bool CZlRefEnt::ckIsSameDirectory(const QString& folder) const {
    QString own;
    // The folder is compared without its last separator: "dir/a.x" matches "dir" but not "dir/". A
    // path without a folder matches nothing, not even an empty folder.
    return _kGetDirectory(m_strPath, own) && own.compare(folder, Qt::CaseInsensitive) == 0;
}

bool CZlRefEnt::ckIsSameCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte) {
    if (!coIsTransAble()) return true;
    // Written as a negated "within tolerance" so that a NaN counts as different.
    if (takesRefEnt(scaleByte) && !(std::fabs(scale - m_dScale) <= kTolRefEnt)) return false;
    if (takesRefEnt(angleByte) && !_kIsSameAngle(angle, m_dAngle, kTolRefEnt)) return false;
    return true;
}

int CZlRefEnt::ckChxCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte) {
    const bool doScale = takesRefEnt(scaleByte), doAngle = takesRefEnt(angleByte);
    if (!coIsTransAble()) return 0;
    // Both values are tested before either is applied, so a refused angle does not leave the scale
    // changed. A positive present scale is needed for the division below.
    if (doScale && !(std::isfinite(scale) && scale > 0.0 && std::isfinite(m_dScale) && m_dScale > 0.0)) return 0;
    if (doAngle && !(std::isfinite(angle) && std::isfinite(m_dAngle))) return 0;
    // A copy is needed because ckScale and ckRotate write m_vtIns while they use the fixed point
    // they were given.
    const tagDVT2D at = m_vtIns;
    if (doScale) {
        // ckScale multiplies, so it gets the ratio: going from 2 to 3 takes a factor of 1.5, which
        // brings m_dScale to 3.
        const double f = scale / m_dScale;
        if (f != 1.0) ckScale(&at, f, thisGrpPa());
    }
    if (doAngle && !_kIsSameAngle(angle, m_dAngle, kTolRefEnt)) {
        // Only the difference is turned: from 0.5 to 2.0 it is 1.5, which ckRotate adds to
        // m_dAngle.
        const double d = angle - m_dAngle;
        ckRotate(&at, std::sin(d), std::cos(d), thisGrpPa());
    }
    coInvalidate();
    return 1;
}

int CZlRefEnt::ckChxDirectory(const QString& folder, CZlBase* base) {
    const qsizetype at = zlrefpath::lastSep(m_strPath);
    // The file name is kept and only the folder replaced: "a/b.x" with the folder "c" becomes
    // "c/b.x".
    const QString name = at < 0 ? m_strPath : m_strPath.mid(at + 1);
    // A reference whose path had no folder gets no separator in front of its name.
    QString path = folder;
    if (!path.isEmpty() && !zlrefpath::isSep(path.back())) path += u'/';
    // Paths are kept to 512 characters.
    coSetPathRef((path + name).left(512));

    QString full;
    tagDVT2D basePt{0.0, 0.0};
    CKDReg2D extents;
    extents.kPreReg();
    int paramCn = 0;
    int read = 0;
    if (base && coGetPathRef(base, full) >= 0 && !full.isEmpty())
        read = s_ckIsOldVPath(full) ? base->ckAppendPreOldV(full, &basePt, &paramCn, nullptr, &extents, 0, nullptr)
                                    : base->ckAppendPre(full, &basePt, &paramCn, nullptr, &extents, 0, nullptr);
    // A head read that stopped part-way (-1) is taken like a file that cannot be opened.
    if (read <= 0) {
        // The new path stays in place after this failure, while the frame is still the old one.
        _ZilMessageBox(1002, 0);
        return 0;
    }
    s_ckCalRefBox(m_vtFrame, m_vtIns, basePt, extents, m_dScale, m_dAngle);
    coInvalidate();
    return 1;
}

// Maps the file's extent into the drawing: each corner is taken relative to base, scaled, rotated
// and moved to ins. An extent from (0, 0) to (2, 1) with base (0, 0), scale 2, angle 0 and ins
// (10, 10) gives (10, 10), (14, 10), (14, 12) and (10, 12).
void CZlRefEnt::s_ckCalRefBox(tagDVT2D out[4], const tagDVT2D& ins, const tagDVT2D& base, const CKDReg2D& reg,
                              double scale, double angle) {
    out[0] = {reg.vmin.x, reg.vmin.y};
    out[1] = {reg.vmax.x, reg.vmin.y};
    out[2] = {reg.vmax.x, reg.vmax.y};
    out[3] = {reg.vmin.x, reg.vmax.y};
    const double s = std::sin(angle), c = std::cos(angle);
    // A NaN fails these comparisons too, so it is handled like an inverted box.
    bool finite = reg.vmin.x <= reg.vmax.x && reg.vmin.y <= reg.vmax.y && std::fabs(reg.vmin.x) < DBL_MAX &&
                  std::fabs(reg.vmin.y) < DBL_MAX && std::fabs(reg.vmax.x) < DBL_MAX && std::fabs(reg.vmax.y) < DBL_MAX;
    for (int i = 0; i < 4; ++i) {
        tagDVT2D d{out[i].x - base.x, out[i].y - base.y};
        if (scale != 1.0) d = {d.x * scale, d.y * scale};
        if (s != 0.0 || c != 1.0) d = {d.x * c - d.y * s, d.x * s + d.y * c};
        out[i] = {ins.x + d.x, ins.y + d.y};
        finite = finite && std::isfinite(out[i].x) && std::isfinite(out[i].y);
    }
    // A file head without a usable extent (an empty drawing's open or inverted box) frames the
    // insertion point alone.
    if (!finite)
        for (int i = 0; i < 4; ++i)
            out[i] = std::isfinite(ins.x) && std::isfinite(ins.y) ? ins : tagDVT2D{0.0, 0.0};
}

// Covers the frame alone, without insertion point or label; ckDraw uses it to decide whether the
// contents can be in view.
void CZlRefEnt::ckGetReg2D_Print(CKDReg2D* out) const { CKDReg2D::kGetPolyReg2D(4, m_vtFrame, out); }

int CZlRefEnt::_ckGetReg2DLable(CKDReg2D* out) {
    CKDC* dc = CKDC::s_ckGetRegKDC();
    CZlBase* base = dc ? dc->thisDbBase() : nullptr;
    // The label counts only when a device context is at hand and the display switch is on, so the
    // extent from ckGetReg2D depends on both.
    if (!base || !base->ckGetCZlEnv()->kIsEnvRefBaseDisp()) return 0;
    QString path;
    coGetPathRef(base, path);
    return zllabel::labelReg(path, m_pProp.get(), m_vtIns, out);
}

// ---- entity operations ----

void CZlRefEnt::coInvalidate() {
    m_dwValid = 0;
    if (m_pGrp) m_pGrp->coInvalidate();
}

void CZlRefEnt::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    if (coGetEntCn() > 0) {
        zlmember::Context ctx(m_pGrp.get(), nullptr);
        CKDReg2D a, b;
        // The two results are dropped: the call is made for the group, while this entity's own
        // extent comes from its frame, insertion point and label.
        m_pGrp->coCalReg2D(0, &a, &b);
    }
    if (reg) ckGetReg2D(reg);
    _coValidate();
}

int CZlRefEnt::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 1;
    reg->kPreReg();
    reg->kExpand(4, m_vtFrame);
    reg->kExpand(m_vtIns);
    CKDReg2D label;
    if (_ckGetReg2DLable(&label)) reg->kExpand(label);
    return 1;
}

int CZlRefEnt::ckGetFeatureVts(tagDVT2D* out) {
    // The insertion point comes first, then the four frame corners, so out needs room for 5. A
    // null out still gives the count.
    if (out) {
        out[0] = m_vtIns;
        for (int i = 0; i < 4; ++i) out[i + 1] = m_vtFrame[i];
    }
    return 5;
}

tagDVT2D* CZlRefEnt::ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) {
    if (kinds) *kinds = nullptr;
    if (m) *m = 0;
    if (n) *n = 1;
    // This is the member itself and not a copy, so the pointer is good only as long as the entity.
    return &m_vtIns;
}

int CZlRefEnt::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    ckGetFeatureVts(out);
    if (count) *count = 5;
    return 1;
}

int CZlRefEnt::czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) {
    // Index 0 puts the centre of the box around frame and insertion point at pt. With a box from
    // (0, 0) to (4, 2) and pt (5, 5) the move is (3, 4).
    if (index != 0) return CZlEnt::czSetCtrlVt(grp, pt, index, flags);
    CKDReg2D r;
    CKDReg2D::kGetPolyReg2D(4, m_vtFrame, &r);
    r.kExpand(m_vtIns);
    ckMove(pt.x - 0.5 * (r.vmin.x + r.vmax.x), pt.y - 0.5 * (r.vmin.y + r.vmax.y));
    coInvalidate();
    return 1;
}

void CZlRefEnt::movePoints(double dx, double dy) {
    _kMoveVt2Ds(1, &m_vtIns, dx, dy);
    _kMoveVt2Ds(4, m_vtFrame, dx, dy);
}

// Loaded contents are already at their place in the drawing and must move along. When nothing is
// loaded the points are enough, since a later load starts from them.
void CZlRefEnt::ckMove(double dx, double dy) {
    movePoints(dx, dy);
    if (coGetEntCn() > 0) {
        zlmember::Context ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckMove(dx, dy);
    }
    coInvalidate();
}

void CZlRefEnt::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    _kScaleVt2D(&m_vtIns, base, f);
    for (tagDVT2D& p : m_vtFrame) _kScaleVt2D(&p, base, f);
    // Kept in step with the points, so that contents loaded later come out at the same size.
    m_dScale *= f;
    if (coGetEntCn() > 0) {
        zlmember::Context ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckScale(base, f, m_pGrp.get());
    }
    coInvalidate();
}

void CZlRefEnt::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _kRotateVt2Ds(1, &m_vtIns, base, sin, cos);
    _kRotateVt2Ds(4, m_vtFrame, base, sin, cos);
    // The angle is recovered from its sine and cosine, so one call adds at most half a turn either
    // way.
    m_dAngle += std::atan2(sin, cos);
    // fmod rather than a loop: an angle read from a file may be huge.
    if (m_dAngle < 0.0) {
        // An angle of -7.0 becomes about -0.717 here and 5.566 after the addition below.
        m_dAngle = std::fmod(m_dAngle, 2.0 * std::numbers::pi);
        if (m_dAngle < 0.0) m_dAngle += 2.0 * std::numbers::pi;
    }
    if (coGetEntCn() > 0) {
        zlmember::Context ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckRotate(base, sin, cos, m_pGrp.get());
    }
    coInvalidate();
}

void CZlRefEnt::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    // The contents must be loaded before the rotation: m_dAngle is not changed here, so a load
    // afterwards would place them at the old angle.
    coUpdateRef(1);
    _kRotateVt2Ds(1, &m_vtIns, base, sin, cos);
    _kRotateVt2Ds(4, m_vtFrame, base, sin, cos);
    if (coGetEntCn() > 0) {
        zlmember::Context ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckPrintRotate(base, sin, cos, m_pGrp.get());
    }
    _coValidate();
}

int CZlRefEnt::ckIsMirrorAble() { return 0; }
// Does nothing, in keeping with ckIsMirrorAble, which answers 0.
void CZlRefEnt::_ckMirror(double) {}
UINT CZlRefEnt::coKind() { return 8; }
int CZlRefEnt::ckWriteSXF(CZlEntGrp*, tagDVT2D*) { return 0; }

void CZlRefEnt::ckLoadDefAttr(CZlBase* base, USHORT kind) {
    if (!base || !base->thisDef()) return;
    // Kinds 0 and 1 are passed on and all others become 2, including the 0xFFFF from ckLoadDef.
    // The resets follow the load because it could set those fields again.
    _CZlEntAttr::ckLoadDefAttr(base, kind <= 1 ? kind : USHORT(2));
    m_mcColor2 = MCOLOR();
    m_byLType = 0;
    m_byPen1 = m_byPen2 = 0;
    m_wGroup = 0;
}

void CZlRefEnt::ckLoadDef(CZlBase* base, int) { ckLoadDefAttr(base, 0xFFFF); }

int CZlRefEnt::ckDraw(CKDC* dc) {
    if (dc->IsPrinting()) return ckPrint(dc);
    CZlBase* base = dc->thisDbBase();
    const int kind = dc->ckGetDCType();
    const bool exported = dc->ckIsExported() != 0;
    // Exported output always loads the contents. Otherwise they are loaded only when the display
    // switch is on and the device kind is neither 1 nor 5.
    const int load = (exported || (kind != 1 && kind != 5 && base && base->ckGetCZlEnv()->kIsEnvRefDisp())) ? 1 : 0;
    // Called even with load 0, because it resolves the path and renews the frame that are drawn
    // below.
    coUpdateRef(load);
    const bool selected = ckIsSelected() != 0;

    if (load && coGetEntCn() > 0) {
        CKDReg2D frame;
        ckGetReg2D_Print(&frame);
        const CKDReg2D& vis = dc->m_regClient;
        // Without a usable view region nothing can be ruled out, so the contents are drawn.
        const bool noView = !(vis.dx() > 0.0 && vis.dy() > 0.0);
        if (exported || noView || frame.kIsOverlap(vis)) {
            zlmember::Context ctx(m_pGrp.get(), dc);
            // Saved because the modes set below are meant for the contents alone; the frame and
            // label choose their own attributes afterwards.
            const unsigned saved = dc->theDrawAs();
            if (ckIsCLine()) {
                if (dc->coIsDrawAsCline())
                    dc->_coSetDrawAsCline(1);
                else
                    dc->coSetDrawAsCline(1, iColorC());
            }
            if (selected) dc->_coSetDrawAsSel(1);
            m_pGrp->ckDrawRoot(dc);
            dc->theDrawAs() = saved;
        }
    }

    // Device kind 4 and exported output get the contents only, without frame and label.
    if (kind == 4 || exported) return 1;
    if (dc->ckIsDrawAsNavi())
        ckDrawSelAttr(dc, base, 1, 2);
    else if (selected)
        ckDrawSelAttr(dc, base, 1, 0);
    else if (!dc->ckIsDrawAsOp())
        ckDrawAttr(dc, base, 1);
    dc->_ckDrawBox(m_vtFrame);
    if (base && base->ckGetCZlEnv()->kIsEnvRefBaseDisp()) {
        // The update above resolved the path: its answer stands for this drawing pass.
        QString label;
        const int state = m_iState;
        const int len = s_ckGetLabelStrWithProp(theZlPathRef(), m_pProp.get(), label, zllabel::propSwitch(base));
        if (len > 0) {
            if (!selected && !dc->ckIsDrawAsOp() && !dc->ckIsDrawAsNavi()) {
                // A negative state (not found or failed) takes entry 1, a file found by the search
                // at another path entry 2, and states 0 and 1 the ordinary foreground.
                const COLORREF pen = state < 0 ? CKUi::sm_rgbExs[1] : state > 1 ? CKUi::sm_rgbExs[2] : CKUi::sm_rgbFrg;
                dc->_coSelectDrawPen(pen, 0, 0);
            }
            zllabel::drawLabel(dc, m_vtIns, label);
        }
    }
    return 1;
}

int CZlRefEnt::ckPrint(CKDC* dc) {
    coUpdateRef(1);
    // An empty group is not an error: there is nothing to print and the call succeeds.
    if (coGetEntCn() == 0) return 1;
    zlmember::Context ctx(m_pGrp.get(), dc);
    return m_pGrp->ckPrint(dc);
}

CKObjZil* CZlRefEnt::_ckDupInto(CZlRefEnt* copy) {
    // The cast limits the assignment to the attributes; the reference data and the contents follow
    // through _ckCopy_CTvRefEnt.
    static_cast<_CZlEntAttr&>(*copy) = *this;
    copy->m_bySymb = m_bySymb;
    copy->m_byOpt = m_byOpt;
    _ckDupPropParam(copy, OPT_PROP);
    // A copy without all the loaded entities would show another file.
    if (!_ckCopy_CTvRefEnt(*copy)) {
        // The copy is disposed of here, so after a null result the caller must not touch or delete
        // it.
        copy->ckDel();
        return nullptr;
    }
    return copy;
}
