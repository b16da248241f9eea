/*
 * Implements the picture entity: loading, copying, placing, turning and picking an image in a
 * drawing. The lower-left position, the scale and the picture's logical size are the source data,
 * and m_reg caches the extent calcExtent derives from them. Changes to the picture or scale
 * therefore end in ckCalReg2D. Rotation and mirroring work on the centre and derive the position
 * again afterwards, as the picture's size may change. Picking treats the picture as a plain
 * rectangle.
 */
#include "db/special/img_ent.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/geom/line_cross.h"
#include "db/geom/point_transform.h"
#include "db/special/ole_ent.h"
#include "image/qn_image.h"
#include "platform/file.h"

#include <cmath>
#include <new>

namespace {

constexpr int kTypeImgEnt = 55;
constexpr int kTypeOleImgEnt = 48;

double plotScaleOfImg(CZlEntGrp* grp) {
    double p = 1.0;
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&p, nullptr);
    // A scale that is zero, negative or not finite counts as 1, as it would collapse or turn over
    // the extent.
    return std::isfinite(p) && p > 0.0 ? p : 1.0;
}

// The four corners of an extent, counter-clockwise from its lower-left corner.
void cornersOfImg(const CKDReg2D& r, tagDVT2D* out) {
    out[0] = {r.vmin.x, r.vmin.y};
    out[1] = {r.vmax.x, r.vmin.y};
    out[2] = {r.vmax.x, r.vmax.y};
    out[3] = {r.vmin.x, r.vmax.y};
}

} // namespace

int zlIsUnderFigures(CZlEnt* ent) {
    if (!ent) return 0;
    const int type = ent->ckType();
    if (type == kTypeImgEnt) {
        // The cast checks the class behind the type code; an entity of another class gives 0.
        auto* img = dynamic_cast<CZlImgEnt*>(ent);
        return img ? img->ckIsUnder() : 0;
    }
    if (type == kTypeOleImgEnt) {
        auto* ole = dynamic_cast<CZlOleEnt*>(ent);
        return ole ? ole->ckIsUnder() : 0;
    }
    return 0;
}

CZlImgEnt::CZlImgEnt() = default;
CZlImgEnt::~CZlImgEnt() = default;
int CZlImgEnt::ckType() { return kTypeImgEnt; }

// ---------------------------------------------------------------- copies and defaults

CKObjZil* CZlImgEnt::ckDup(CZlEntGrp*) {
    try {
        // The smart pointer frees the half-filled copy on each early return or exception; only
        // release hands it to the caller.
        auto copy = std::make_unique<CZlImgEnt>();
        // Property items go along; parameter points never do.
        _ckDup_CZlEnt(copy.get(), OPT_PROP);
        copy->m_vtPos = m_vtPos;
        copy->m_dScale = m_dScale;
        copy->m_iFront = m_iFront;
        copy->m_reg = m_reg;
        if (m_pImage) {
            copy->m_pImage.reset(m_pImage->Dup());
            // A picture that cannot be duplicated fails the whole copy, rather than giving an
            // entity without its picture.
            if (!copy->m_pImage) return nullptr;
        }
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const plat::CException&) {
        return nullptr;
    }
}

void CZlImgEnt::ckDel() {
    m_pImage.reset();
    CZlEnt::ckDel();
}

void CZlImgEnt::ckLoadDef(CZlBase* base, int part) {
    // Part 0 is the attributes, part 1 the front flag, and -1 both.
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if ((part == -1 || part == 1) && base) m_iFront = base->thisDef()->ckGetDefOleInf() == 2 ? 1 : 0;
}

void CZlImgEnt::ckSaveDef(CZlBase* base, int part) {
    // Only the attributes are written back; part 1 saves nothing.
    if (part == -1 || part == 0) ckSaveDefAttr(base);
}

// The front flag and the entity attributes survive; only picture, placement and extent are reset.
void CZlImgEnt::Clear() {
    m_pImage.reset();
    m_vtPos = {0.0, 0.0};
    m_dScale = 1.0;
    m_reg = CKDReg2D(0.0, 0.0, 0.0, 0.0);
}

// ---------------------------------------------------------------- the picture

int CZlImgEnt::LoadImageObjectFile(const QString& path, CZlEntGrp* grp) {
    int kind = kQnFileNone;
    // Only the kind is used, the mono answer is dropped. The preset kQnFileNone ends the load if
    // no kind is reported.
    CqnImage::_IsMonoImage(path, &kind);
    if (kind == kQnFileNone) return 0;
    // A PDF page was converted to a TIFF in the private temporary folder.
    const bool pdf = CqnImage::_GetBmpFileType(path) == kQnFilePDF;
    const QString file = pdf ? CqnImage::_PdfTiffName() : path;
    if (file.isEmpty()) return 0;
    std::unique_ptr<CqnImage> image(CqnImage::_Load(file));
    // Checked before the member is replaced, so a failed load leaves the old picture and extent in
    // place.
    if (!image || !image->IsValid()) return 0;
    m_pImage = std::move(image);
    ckCalReg2D(nullptr, grp);
    return 1;
}

// The entity takes ownership. Null removes the picture and shrinks the extent to the position.
// With no group given, the plot scale counts as 1.
void CZlImgEnt::ckSetImage(CqnImage* image) {
    m_pImage.reset(image);
    ckCalReg2D(nullptr, nullptr);
}

int CZlImgEnt::IsImageValid() const { return m_pImage && m_pImage->IsValid() ? 1 : 0; }

int CZlImgEnt::IsMonoImage() const { return m_pImage && m_pImage->GetType() == kQnImgMono ? 1 : 0; }

// The mono test also covers a missing picture, so the pointer is valid when it is used.
int CZlImgEnt::Reverse() { return IsMonoImage() ? m_pImage->Reverse() : 0; }

// ---------------------------------------------------------------- geometry

CKDReg2D CZlImgEnt::calcExtent(CZlEntGrp* grp) const {
    if (!m_pImage || !m_pImage->IsValid()) return CKDReg2D(m_vtPos);
    // With scale 2 and plot scale 5 the factor is 10: a picture of logical size 30 by 20 at (10,
    // 20) spans (10, 20) to (310, 220).
    const double f = m_dScale * plotScaleOfImg(grp);
    const double w = m_pImage->GetLogWidth() * f;
    const double h = m_pImage->GetLogHeight() * f;
    return CKDReg2D(m_vtPos.x, m_vtPos.y, m_vtPos.x + w, m_vtPos.y + h);
}

void CZlImgEnt::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    m_reg = calcExtent(grp);
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlImgEnt::ckGetReg2D(CKDReg2D* reg) {
    if (!reg) return 0;
    if (!IsImageValid()) {
        // Callers that take the extent whatever the answer get the position.
        *reg = CKDReg2D(m_vtPos);
        return 0;
    }
    // A flat cached extent means it has not been worked out yet, as after Clear. It is then
    // computed without a group, at plot scale 1.
    if (!(m_reg.dx() > 0.0) || !(m_reg.dy() > 0.0)) m_reg = calcExtent(nullptr);
    *reg = m_reg;
    return 1;
}

// Gives one point without a valid picture and four with one, so the buffer needs room for four.
// The corners come from the cached extent, which must be current.
int CZlImgEnt::ckGetFeatureVts(tagDVT2D* out) {
    if (!IsImageValid()) {
        if (out) out[0] = m_vtPos;
        return 1;
    }
    if (out) cornersOfImg(m_reg, out);
    return 4;
}

tagDVT2D* CZlImgEnt::ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) {
    if (n) *n = 1;
    if (kinds) *kinds = nullptr;
    if (m) *m = 0;
    // Points into the entity: writing through it moves the picture, and the caller must not free
    // it.
    return &m_vtPos;
}

int CZlImgEnt::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out) out[0] = m_vtPos;
    if (count) *count = 1;
    return 1;
}

void CZlImgEnt::ckMove(double dx, double dy) {
    m_vtPos.x += dx;
    m_vtPos.y += dy;
    // m_reg still describes the old place until ckCalReg2D runs.
    coInvalidate();
}

void CZlImgEnt::ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) {
    // Without a base point the lower-left corner stays put and the picture grows from there.
    if (base) _kScaleVt2D(&m_vtPos, base, f);
    m_dScale *= f;
    ckCalReg2D(nullptr, grp);
}

void CZlImgEnt::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    if (!m_pImage || (std::fabs(sin) < 0.0001 && std::fabs(cos - 1.0) < 0.0001)) return;
    // The centre is taken from m_reg, so the extent has to be fresh.
    ckCalReg2D(nullptr, grp);
    tagDVT2D c{(m_reg.vmin.x + m_reg.vmax.x) / 2.0, (m_reg.vmin.y + m_reg.vmax.y) / 2.0};
    // The picture gets copies, so the centre below is turned with the values as they were passed
    // in.
    double s = sin, k = cos;
    m_pImage->Rotate(s, k);
    if (base) _kRotateVt2D(c, &c, *base, sin, cos);
    const CKDReg2D turned = calcExtent(grp);
    // A 40 by 20 picture at (0, 0), turned a quarter about the origin, moves its centre from (20,
    // 10) to (-10, 20). If it now measures 20 by 40, its position becomes (-20, 0).
    m_vtPos = {c.x - turned.dx() / 2.0, c.y - turned.dy() / 2.0};
    ckCalReg2D(nullptr, grp);
}

void CZlImgEnt::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    if (!m_pImage) {
        if (base) _kMirrorVT2Ds(1, &m_vtPos, base, sin, cos);
        ckCalReg2D(nullptr, grp);
        return;
    }
    ckCalReg2D(nullptr, grp);
    const double halfW = m_reg.dx() / 2.0, halfH = m_reg.dy() / 2.0;
    tagDVT2D c{m_vtPos.x + halfW, m_vtPos.y + halfH};
    // A turned picture is flipped in its unrotated state and turned back the other way, so
    // the mirror survives the next rotation and the record.
    const double angle = m_pImage->GetAngle();
    if (angle != 0.0) m_pImage->RotateZero();
    // An axis nearer the horizontal flips top to bottom; a steeper one, or equal magnitudes, left
    // to right.
    if (std::fabs(cos) > std::fabs(sin))
        m_pImage->FlipVert();
    else
        m_pImage->FlipHorz();
    if (angle != 0.0) {
        // Turns from whatever angle is now reported to the negated old one: from 0, an old angle
        // of 30 gives a turn of -30 degrees, passed on in radians.
        const double turn = (-angle - m_pImage->GetAngle()) * M_PI / 180.0;
        double s = std::sin(turn), k = std::cos(turn);
        m_pImage->Rotate(s, k);
    }
    // The centre is mirrored, not the position, because the lower-left corner does not stay the
    // lower-left one in a mirror image.
    if (base) _kMirrorVT2Ds(1, &c, base, sin, cos);
    const CKDReg2D now = calcExtent(grp);
    m_vtPos = {c.x - now.dx() / 2.0, c.y - now.dy() / 2.0};
    ckCalReg2D(nullptr, grp);
}

int zlimg::selectInExtent(const CKDReg2D& r, const tagDVT2D* pt, double* dist) {
    if (!pt) return 0;
    const double t = CZlBase::sm_dTolr;
    if (pt->x < r.vmin.x - t || pt->x > r.vmax.x + t || pt->y < r.vmin.y - t || pt->y > r.vmax.y + t) return 0;
    // A fixed value for the whole rectangle, not the measured distance from the point.
    if (dist) *dist = CZlBase::sm_dTolrp2;
    return 1;
}

int zlimg::crossesExtent(const CKDReg2D& r, const tagDVT2D* line) {
    if (!line) return 0;
    tagDVT2D box[4];
    cornersOfImg(r, box);
    tagDVT2D hit[1];
    return _kGetCrossVtP2LnPoly(hit, line, 4, box, 1, 1) > 0 ? 1 : 0;
}

int CZlImgEnt::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    CKDReg2D r;
    // An invalid picture cannot be picked, although ckGetReg2D still fills in its position.
    return ckGetReg2D(&r) ? zlimg::selectInExtent(r, pt, dist) : 0;
}

// Uses a newly computed extent at plot scale 1 and leaves m_reg alone, unlike ckSelect, which goes
// by the cached one.
int CZlImgEnt::ckSelectCross(const tagDVT2D* line) { return zlimg::crossesExtent(calcExtent(nullptr), line); }
