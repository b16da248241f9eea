// The entity walk of reading: every record of the model space (or of a block) goes to the
// reader of its kind. Kinds no reader builds are passed over, counted by name and reported
// once.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/ent_grp.h"
#include "db/core/ent_grp_db.h"
#include "db/dxf/bridge/br_read.h"
#include "db/geom/mvar.h"
#include "outside/morrit/morrit.h"
#include "platform/msgbox.h"

#include <new>

namespace {

// Restores the group being filled when a block walk ends.
class CurrentGroup {
public:
    CurrentGroup(CZlEntGrp*& slot, CZlEntGrp* group) : m_slot(slot), m_saved(slot) {
        if (group) m_slot = group;
    }
    ~CurrentGroup() { m_slot = m_saved; }
    CurrentGroup(const CurrentGroup&) = delete;
    CurrentGroup& operator=(const CurrentGroup&) = delete;

private:
    CZlEntGrp*& m_slot;
    CZlEntGrp* m_saved;
};

// The walk's group and display test noted for the additions while a walk runs; the outer
// walk's come back when a nested one ends.
class WalkShown {
public:
    explicit WalkShown(CCnvDXF& cnv) : m_cnv(cnv), m_grp(cnv.m_pWalkGrp), m_shown(cnv.m_pWalkShown) {
        cnv.m_pWalkGrp = cnv.m_pEntGrp;
        cnv.m_pWalkShown = zlgrp::DispRun::of(cnv.m_pEntGrp);
    }
    ~WalkShown() {
        m_cnv.m_pWalkGrp = m_grp;
        m_cnv.m_pWalkShown = m_shown;
    }
    WalkShown(const WalkShown&) = delete;
    WalkShown& operator=(const WalkShown&) = delete;

private:
    CCnvDXF& m_cnv;
    CZlEntGrp* m_grp;
    const zlgrp::DispTest* m_shown;
};

const char16_t* const kSkippedNames[kSkipKinds] = {u"HATCH（塗りつぶし）"};

// Records that draw nothing: parts of other records, templates of attributes and views.
bool makesNothingReadEntity(int kind) {
    switch (kind) {
    case morrit::kVertex:
    case morrit::kSeqend:
    case morrit::kEndblk:
    case morrit::kAttdef:
    case morrit::kViewport:
    case morrit::kNoRecord:
        return true;
    default:
        return false;
    }
}

// Kinds whose reader finishes its entity before adding it and never changes it after, or that
// make nothing.
bool grownKindReadEntity(int kind) {
    switch (kind) {
    case morrit::kLine:
    case morrit::kArc:
    case morrit::kCircle:
    case morrit::kText:
    case morrit::kPoint:
        return true;
    default:
        return makesNothingReadEntity(kind);
    }
}

} // namespace

int CCnvDXF::_coReadStyleIn(const QString& name, CDXFTabStyleMember_t& style) {
    // The STYLE table stays as loaded while entities are read: each name is read once.
    if (const auto it = m_hashStyleIn.constFind(name); it != m_hashStyleIn.constEnd()) {
        style = *it;
        return 1;
    }
    if (!brReadDxfTableStyleData(name, style)) return 0;
    m_hashStyleIn.insert(name, style);
    return 1;
}

void CCnvDXF::_coBeginModelWalk() {
    std::fill(std::begin(m_nSkipped), std::end(m_nSkipped), 0);
    m_mapUnreadKinds.clear();
    m_nTolerWaiting = -1;
    m_pTolerWaitingGrp = nullptr;
    m_nLastHatchFill = -1;
    m_aInsertWalk.clear();
    m_dInsertChain = 1.0;
    m_dInsertTotal = 0.0;
    m_bInsertRefused = 0;
    m_hashStyleIn.clear();
    const bool empty = m_pEntGrp && m_pEntGrp->ckGetEntCn() == 0 && m_pEntGrp->coIsReg2DEmpty();
    m_pRegGrownGrp = empty ? m_pEntGrp : nullptr;
    m_nRegGrownAdds = 0;
}

bool CCnvDXF::_coRegGrownExact() const {
    return m_pEntGrp && m_pRegGrownGrp == m_pEntGrp && m_pEntGrp->ckGetEntCn() == m_nRegGrownAdds;
}

void CCnvDXF::_coReportLeftOut() {
    QString report;
    for (int k = 0; k < kSkipKinds; ++k)
        if (m_nSkipped[k]) report += QStringLiteral("\n%1: %2").arg(QString::fromUtf16(kSkippedNames[k])).arg(m_nSkipped[k]);
    for (const auto& [name, count] : m_mapUnreadKinds) report += QStringLiteral("\n%1: %2").arg(name).arg(count);
    if (!report.isEmpty())
        plat::messageBox(QStringLiteral("次の図形は読み込まれませんでした。") + report, MB_OK | MB_ICONINFORMATION);
}

int CCnvDXF::_coCDxfReadEntity(const QString* block, CZlEntGrp* group) {
    if ((block == nullptr) != (group == nullptr)) return 0;
    CurrentGroup current(m_pEntGrp, group);
    if (!m_pEntGrp) return 0;
    const bool top = block == nullptr;
    if (top) _coBeginModelWalk();
    const int n = brSelectBlockList(block);
    // An empty model space is an empty drawing; an empty or missing block adds nothing.
    if (n < 1) return top ? 1 : 0;
    // Mostly one entity per record: room for them at once instead of growing step by step
    // (without it, the list grows as before).
    if (top) {
        try {
            m_pEntGrp->theEntAr().reserve(m_pEntGrp->theEntAr().size() + size_t(n));
        } catch (const std::bad_alloc&) {
        }
    }
    if (!_coCDxfWalkRecords(block, n, 0)) return 0;
    if (top) _coReportLeftOut();
    return 1;
}

int CCnvDXF::_coCDxfWalkRecords(const QString* block, int n, int first) {
    // The display state the group's extent is grown by stays as it is while records are read:
    // it is taken once.
    const zlgrp::DispRun disp(m_pEntGrp);
    WalkShown walkShown(*this);
    for (int i = 0; i < n; ++i) {
        if (_CKMVar::sm_bDxfInterrupt) {
            _CKMVar::sm_bDxfInterrupt = 0;
            return 0;
        }
        int result = 1;
        const int kind = brGetRecordKind(i, block);
        if (!block && !grownKindReadEntity(kind)) m_pRegGrownGrp = nullptr;
        switch (kind) {
        case morrit::kLine: result = _coCDxfReadLine(i, block); break;
        case morrit::kPolyline: {
            const int k = _coCDxfReadPolyline(i, block);
            if (k < 1) {
                result = 0;
                break;
            }
            i += k - 1;
            break;
        }
        case morrit::kLwpolyline: _coCDxfReadPolyline(i, block); break;
        case morrit::kArc: result = _coCDxfReadArc(i, block); break;
        case morrit::kCircle: result = _coCDxfReadCirc(i, block); break;
        case morrit::kText: result = _coCDxfReadText(i, block); break;
        case morrit::kPoint: result = _coCDxfReadPoint(i, block); break;
        case morrit::kTrace: result = _coCDxfReadTrace(i, block); break;
        case morrit::kSolid: {
            QString source;
            const int64_t from = brGetRecordMadeFrom(i, block, &source);
            if (from < 0 || source != QStringLiteral("HATCH")) {
                result = _coCDxfReadSolid(i, block);
            } else if (from != m_nLastHatchFill) {
                // The trapezoids of one hatch's fill follow each other: the hatch counts once.
                ++m_nSkipped[kSkipHatchFill];
                m_nLastHatchFill = from;
            }
            break;
        }
        case morrit::kDimension: result = _coCDxfReadDimension(i, block); break;
        case morrit::kInsert: result = _coCDxfReadInsert(i, block); break;
        case morrit::kAttrib: result = _coCDxfReadAttrib(i, block); break;
        case morrit::k3DFace: result = _coCDxfRead3DFace(i, block); break;
        case morrit::kEllipse: result = _coCDxfReadEllips(i, block); break;
        case morrit::kSpline: result = _coCDxfReadSpline(i, block); break;
        case morrit::kMtext: result = _coCDxfReadMText(i, block); break;
        case morrit::kLeader:
            // A leader without vertices (files from other programs hold them) makes nothing and
            // is passed over, so it never stops the reading of the rest.
            _coCDxfReadLeader(i, block);
            break;
        case morrit::kBlock: {
            // The block's base point becomes the origin of its contents.
            CDXFBlockMember_t rec;
            if (!block || !brReadDxfBlockHeader(i, *block, rec)) {
                result = 0;
                break;
            }
            _coCDxfXRef2Text(rec, block);
            m_dOffsetX = -rec.m_posBase.x;
            m_dOffsetY = -rec.m_posBase.y;
            break;
        }
        default: {
            if (makesNothingReadEntity(kind)) break;
            QString name = brGetRecordTypeName(i, block);
            if (name == u"TOLERANCE" && _coCDxfReadTolerance(i, block)) break;
            // Every other kind makes nothing: counted by its name for the report.
            if (name.isEmpty()) name = QStringLiteral("?");
            ++m_mapUnreadKinds[name];
            break;
        }
        }
        if (!result) {
            _coSetReadFailure(QStringLiteral("%1 の %2 番目の図形 %3 を読めません。")
                                  .arg(block ? QStringLiteral("ブロック「%1」").arg(*block) : QStringLiteral("ENTITIES"))
                                  .arg(first + i + 1)
                                  .arg(brGetRecordTypeName(i, block)));
            return 0;
        }
    }
    return 1;
}
