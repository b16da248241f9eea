// SXF features of markers: the pieces of the outline and the text (two texts for the two-row
// kind), since the standard has no marker feature.

#include "db/core/ent_grp.h"
#include "db/core/str_util.h"
#include "db/geom/sub_grp.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/sxf/sxf_write_lead.h"
#include "db/text/marker.h"
#include "outside/sxf/sxf_records.h"

int CZlMarker::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    const bool twoRow = ckType() == 57;
    sxflead::TextRestore restore(m_str);
    QString second;
    if (twoRow) {
        // The outline and the first text are those of the first row.
        const qsizetype at = m_str.indexOf(QChar(0xE084));
        if (at >= 0) {
            second = m_str.mid(at + 1);
            m_str = m_str.left(at);
        }
    }
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    const int n = _ckGetMarkDrawSub(nullptr, 1.0);
    if (n > 0) {
        CZlSubGrp outline;
        if (!outline.ckInit(n)) return 0;
        _ckGetMarkDrawSub(&outline, sxfann::sheetScale(*grp));
        if (!sxfann::writeShapePieces(h, outline, *o)) return 0;
    }
    const QString* rows[2] = {&m_str, &second};
    for (int i = 0; i < (twoRow ? 2 : 1); ++i) {
        QString clean;
        muStrClearCntlCode(*rows[i], clean);
        if (clean.isEmpty()) continue;
        sxf::DimText t = sxfann::textBlock(*grp, *rows[i], m_font, m_vtPos, *o);
        if (twoRow) t.b_pnt = i == 0 ? 2 : 8;
        if (!sxfann::writeText(h, h.colour, t)) return 0;
    }
    return 1;
}
