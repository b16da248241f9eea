// TOLERANCE records on reading: the GDT text becomes the rows of a tolerance frame at the
// record's insertion point; the LEADER made with it (creation flag 1) right after becomes the
// frame's leader.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/read/read_util.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/toler.h"

#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// GDT font letters of the characteristic codes 1-14.
constexpr char kGdtLetters[] = "ucegkdfbajriht";

// Deletes an entity not handed to a group.
struct TolerDel {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};

// The characteristic code of a symbol compartment ("{\Fgdt;j}"); 0 when it names none.
BYTE gdtSymbolCode(const QString& text) {
    static const QRegularExpression re(QStringLiteral("\\\\F(?:gdt|GDT);([a-zA-Z])"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return 0;
    const char c = char(m.captured(1).at(0).toLower().toLatin1());
    for (int i = 0; kGdtLetters[i]; ++i)
        if (kGdtLetters[i] == c) return BYTE(i + 1);
    return 0;
}

// A compartment's modifier code (1 M, 2 L, 3 S, 4 P, 5 free state) and its text without the
// font groups; zone receives 2 for a diameter zone, 1 for a spherical one.
QString gdtPlainText(QString text, BYTE* modifier, BYTE* zone) {
    if (modifier) *modifier = 0;
    if (zone) *zone = 0;
    static const QRegularExpression group(QStringLiteral("\\{\\\\F(?:gdt|GDT);([a-zA-Z])\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = group.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString before = text.mid(at, m.capturedStart() - at);
        const QChar c = m.captured(1).at(0).toLower();
        if (c == u'n') {
            const bool sphere = before.endsWith(u'S') || before.endsWith(u's');
            if (sphere) before.chop(1);
            if (zone) *zone = sphere ? 1 : 2;
        } else if (modifier) {
            const int k = QStringLiteral("mlsp").indexOf(c);
            if (k >= 0) *modifier = BYTE(k + 1);
        }
        out += before;
        at = m.capturedEnd();
    }
    out += text.mid(at);
    // The free state: a full-width F or a circled F in a font group of its own.
    static const QRegularExpression circled(QStringLiteral("\\{[^{}]*(?:\\\\U\\+24BB|") + QChar(0x24BB) +
                                            QStringLiteral(")\\}"));
    if (out.contains(circled) || out.contains(QChar(0x24BB)) || out.contains(QChar(0xFF26))) {
        out.remove(circled);
        out.remove(QChar(0x24BB));
        out.remove(QChar(0xFF26));
        if (modifier) *modifier = 5;
    }
    // Any other font group keeps its text only.
    static const QRegularExpression other(QStringLiteral("\\{\\\\[^;{}]*;([^{}]*)\\}"));
    out.replace(other, QStringLiteral("\\1"));
    return out.trimmed();
}

// One line of the GDT text as a row; false when its symbol names no characteristic.
bool gdtRow(const QString& line, _CMbTolerD& row) {
    static const QRegularExpression bar(QStringLiteral("%%[vV]"));
    const QStringList parts = line.split(bar);
    row.m_bySymCode = gdtSymbolCode(parts.value(0));
    if (row.m_bySymCode == 0) return false;
    row.m_strVal = gdtPlainText(parts.value(1), &row.m_byForm, &row.m_bySyCirc);
    // parts 2 is the second tolerance, which a frame row does not hold; datums follow.
    for (qsizetype k = 3; k < parts.size() && k < 6; ++k) {
        const QStringList names = parts[k].split(u'-');
        BYTE form = 0, commonForm = 0;
        const QString first = gdtPlainText(names.value(0), &form, nullptr);
        if (first.isEmpty()) continue;
        const QString common = names.size() > 1 ? gdtPlainText(names[1], &commonForm, nullptr) : QString();
        _CMrDatum d;
        d.ckSetDatum(first, form, common, commonForm);
        row.m_dtm.Add(d);
    }
    return true;
}

} // namespace

int CCnvDXF::_coCDxfReadTolerance(int index, const QString* block) {
    CDXFToleranceMember_t rec;
    QString handle;
    if (!brReadDxfTolerance(index, rec, &handle, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    if (!m_pEntGrp) return 0;
    static const QRegularExpression lineBreak(QStringLiteral("\\^J|\\\\P|\\n"));
    const QStringList lines = rec.m_strText.split(lineBreak, Qt::SkipEmptyParts);
    std::unique_ptr<CZlToler, TolerDel> frame(static_cast<CZlToler*>(dxfNewEntity(*this, 60, rec)));
    bool first = true;
    for (const QString& line : lines) {
        auto row = std::make_unique<_CMbTolerD>();
        if (!gdtRow(line, *row)) return 0;
        if (first) {
            row->_ckCopy(*frame);
            first = false;
        } else {
            frame->_coAdd(row.release());
        }
    }
    if (first) return 0;

    // One colour and pen for the frame, its texts and its leader, as the record has.
    frame->m_mcColor2 = frame->m_mcFrame = frame->m_mcColor1;
    frame->m_byPen2 = frame->m_byFramePen = frame->m_byPen1;
    // The text height of the record's dimension style; the frame's other sizes follow it.
    CDXFTabDimStyleMember_t style;
    const double sy = std::fabs(m_dScaleY) > 0.0 ? std::fabs(m_dScaleY) : 1.0;
    if (!rec.m_strStyle.isEmpty() && _coCDxfReadTabDimStyle(rec.m_strStyle, style, nullptr) &&
        std::isfinite(style.m_dDIMTXT) && style.m_dDIMTXT > 0.0 && frame->m_font.m_dHeight > 0.0) {
        const double k = style.m_dDIMTXT * sy / frame->m_font.m_dHeight;
        _CZlFont& f = frame->m_font;
        f.m_dHeight *= k;
        f.m_dWidth *= k;
        f.m_dCharPitch *= k;
        f.m_dLinePitch *= k;
        frame->m_dRowH *= k;
        frame->m_dMargin *= k;
    }
    tagDVT2D u{rec.m_posXDir.x * m_dScaleX, rec.m_posXDir.y * m_dScaleY};
    const double len = std::hypot(u.x, u.y);
    u = std::isfinite(len) && len > 1e-12 ? tagDVT2D{u.x / len, u.y / len} : tagDVT2D{1.0, 0.0};
    frame->m_font.m_vtDir = u;
    frame->m_fontCmt.m_vtDir = u;

    // The frame hangs at the insertion point, the middle of its first row's left side. Until
    // its leader comes, a leader of no visible length leads there along the text direction.
    tagDVT2D ip;
    _coSetDxfConvertVector(&ip, &rec.m_posInsert, 1);
    const double stub = 1e-6 * std::max(frame->m_font.m_dHeight, 1e-6);
    const tagDVT2D pts[2] = {{ip.x - stub * u.x, ip.y - stub * u.y}, ip};
    frame->m_pts.ckSetData(2, pts);
    frame->m_byTermKind = 0;
    frame->coSetOffLine(1, 0);
    frame->m_dLink = 0.0;
    frame->coInvalidate();
    dxfAddEntity(*this, frame.release());
    m_nTolerWaiting = m_pEntGrp->ckGetEntCn() - 1;
    m_pTolerWaitingGrp = m_pEntGrp;
    m_strTolerWaitingHandle = handle;
    m_vtTolerWaitingIp = ip;
    return 1;
}

int CCnvDXF::_coCDxfTakeTolerLeader(const CDXFLeaderMember_t& rec, const std::vector<tagDVT2D>& pts, int kind,
                                   double size) {
    const int at = m_nTolerWaiting;
    m_nTolerWaiting = -1;
    if (at < 0 || m_pTolerWaitingGrp != m_pEntGrp || rec.m_nCreation != 1 || pts.size() < 2) return 0;
    if (at >= m_pEntGrp->ckGetEntCn()) return 0;
    auto* frame = dynamic_cast<CZlToler*>(m_pEntGrp->ckGetEntAt(at));
    if (!frame) return 0;
    // The leader of this frame: its handle named, or its end at the frame's left or right side.
    const tagDVT2D& end = pts.back();
    const double h = std::max(frame->m_font.m_dHeight, 1e-9);
    const bool named = !rec.m_strAnnotation.isEmpty() && rec.m_strAnnotation == m_strTolerWaitingHandle;
    const tagDVT2D d{end.x - m_vtTolerWaitingIp.x, end.y - m_vtTolerWaitingIp.y};
    const tagDVT2D& u = frame->m_font.m_vtDir;
    const double across = std::fabs(-d.x * u.y + d.y * u.x);
    if (!named && across > 2 * h) return 0;
    frame->m_pts.ckSetData(int(pts.size()), pts.data());
    frame->m_byTermKind = BYTE(kind);
    if (size > 0.0) frame->m_dTermSize = size;
    // The side the frame hangs on follows the last segment; a vertical one keeps the left side.
    const tagDVT2D& prev = pts[pts.size() - 2];
    const double along = (end.x - prev.x) * u.x + (end.y - prev.y) * u.y;
    frame->coSetOffLine(1, along < 0.0 ? 1 : 0);
    frame->coInvalidate();
    frame->ckCalReg2D(nullptr, m_pEntGrp);
    return 1;
}
