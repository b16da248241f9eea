// Dimension texts on reading: the value text a DIMENSION record gives by itself, anchor shifts
// and reading directions of dimension texts, and the value-separator switch.
#include "db/dxf/read/cnv_dxf.h"

#include "db/dxf/records/dxf_records.h"
#include "db/geom/dvt2d.h"
#include "db/text/font.h"

#include <cmath>

namespace {

constexpr char16_t kValueMark = 0xE08B;
constexpr char16_t kUpperBegin = 0xE082;
constexpr char16_t kLowerBegin = 0xE083;
constexpr char16_t kPartNext = 0xE085;
constexpr char16_t kPartsEnd = 0xE086;

QString gNumDimText(double v) {
    return QString::asprintf("%g", v);
}

} // namespace

void CCnvDXF::_coAnzDimPostText(QString* out, const CDXFDimensionMember_t& rec) {
    const QString& over = rec.m_strText;
    const QString& post = rec.m_strPost;
    if (over.isEmpty() && post.isEmpty()) return;
    const QString mark(kValueMark);
    const QString value = QStringLiteral("<>");
    QString text, suffix;
    if (over.isEmpty()) {
        const qsizetype at = post.indexOf(value);
        if (at >= 0) {
            text = post.left(at) + mark;
            suffix = post.mid(at + 2);
        } else {
            text = mark + post;
        }
    } else {
        const qsizetype at = over.indexOf(value);
        if (at < 0) {
            text = over;
        } else {
            QString prefix = over.left(at);
            suffix = over.mid(at + 2);
            if (!post.isEmpty()) {
                const qsizetype p = post.indexOf(value);
                if (p < 0) {
                    suffix = post + suffix;
                } else {
                    prefix += post.left(p);
                    suffix = post.mid(p + 2) + suffix;
                }
            }
            text = prefix + mark;
        }
    }
    if (rec.m_pTol && *rec.m_pTol == 1) {
        const auto part = [](const std::optional<double>& v) {
            return v && std::isfinite(*v) && std::fabs(*v) > 1e-10 ? *v : 0.0;
        };
        const double tp = part(rec.m_pTolPlus);
        const double tm = -part(rec.m_pTolMinus);
        if (std::fabs(tp + tm) < 1e-6) {
            text += QStringLiteral("±") + gNumDimText(tp);
        } else {
            const QString upper = gNumDimText(tp);
            text += QChar(kUpperBegin) + (upper == u"0" ? upper : QStringLiteral("+") + upper);
            if (tm < tp) text += QString(QChar(kPartNext)) + QChar(kLowerBegin) + gNumDimText(tm);
        }
        text += QChar(kPartsEnd);
    }
    *out = _coDxfCode2Text(text + suffix);
}

int CCnvDXF::_coMoveTextAnchor(double out[2], double a, double b, unsigned char from, unsigned char to,
                               int restricted) {
    if (to < 1 || to > 9) return 0;
    if (restricted && (to == 3 || to == 5 || to == 6 || to == 9)) return 0;
    if (from < 1 || from > 9) {
        out[0] = out[1] = 0.0;
        return 1;
    }
    const int ct = (to - 1) / 3, rt = (to - 1) % 3, cs = (from - 1) / 3, rs = (from - 1) % 3;
    out[0] = (ct - cs) * b / 2.0;
    out[1] = (rt - rs) * a / 2.0;
    return 1;
}

tagDVT2D* CCnvDXF::_coGetReadingDir(tagDVT2D* out, const tagDVT2D& dir) {
    const double x = std::fabs(dir.x);
    const double y = std::fabs(dir.x) < 1e-6 ? std::fabs(dir.y) : (dir.x < 0.0 ? -dir.y : dir.y);
    const double len = std::hypot(x, y);
    *out = len > 0.0 && std::isfinite(len) ? tagDVT2D{x / len, y / len} : tagDVT2D{1.0, 0.0};
    return out;
}

void CCnvDXF::_coSetTextReadingDir(_CZlFont& font) {
    tagDVT2D& d = font.m_vtDir;
    bool changed = false;
    if (std::fabs(d.x) < 1e-6) {
        if (d.y < 0.0) {
            d.y = -d.y;
            changed = true;
        }
    } else if (d.x < 0.0) {
        d.x = -d.x;
        d.y = -d.y;
        changed = true;
    }
    if (!changed) return;
    BYTE& p = font.m_byPlace;
    if (p >= 1 && p <= 3) p = BYTE(p + 6);
    else if (p >= 7 && p <= 9) p = 1;
}

void CCnvDXF::_coSetConvertParamsValFlag(QString text) {
    _CZlDxfInPrmStrs& in = m_prms.m_in;
    if (in.m_nInDimValMode != 1 || in.m_nInDelFromText != 1) return;
    const QString t = _coDxfCode2Text(text);
    QStringList entries = in.m_strInDimValSep.split(QLatin1Char(','));
    // The part after the last comma counts only when it is not empty.
    if (entries.last().isEmpty()) entries.removeLast();
    for (const QString& e : entries) {
        if (t.contains(_coDxfCode2Text(e))) {
            in.m_nInDimValMode = 0;
            return;
        }
    }
}
