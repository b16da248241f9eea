// Value texts of DIMENSION records: the text pieces of a dimension's block merged into one
// value text with the measured value as U+E08B, tolerances as raised and lowered parts, and the
// record's text override reconciled with them.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/text/atext.h"
#include "db/text/str_attr.h"
#include "db/text/txt2dbl.h"

#include <algorithm>
#include <cmath>

namespace {

// One tolerance serves for positions, middle lines, heights and direction components.
constexpr double kSameDTexVal = 0.0001;
// Must equal kValueMark in read_dim_text.cpp, which writes the same mark for texts built from the
// record.
constexpr char16_t kValMark = 0xE08B;

// Characters written before a piece for its join code.
QString dtexJoinChars(int code) {
    // Codes 2 and 3 open an upper or lower part after the value, 7 and 8 go from one part to the
    // other, and 6 ends the parts before a value piece follows.
    switch (code) {
    case 2: return QString(QChar(0xE082));
    case 3: return QString(QChar(0xE083));
    case 6: return QString(QChar(0xE086));
    case 7: return QString(QChar(0xE085)) + QChar(0xE082);
    case 8: return QString(QChar(0xE085)) + QChar(0xE083);
    case 11: return QString(QChar(kValMark));
    default: return {};
    }
}

// Join code of a piece of role to after a piece of role from (roles 0 lower, 1 value, 2 upper).
int dtexJoinCode(int from, int to) {
    // Rows are the previous role and columns the next. Value to upper gives 2 and upper to lower
    // gives 8; equal roles give -1, for which no characters are written.
    static const int kCodes[3][3] = {{-1, 6, 7}, {3, -1, 2}, {8, 6, -1}};
    return from >= 0 && from < 3 && to >= 0 && to < 3 ? kCodes[from][to] : -1;
}

// The first record that is not done and has the value role; -1 when none.
int dtexValueIndex(const std::vector<CDxfDTexAnz>& recs) {
    for (size_t i = 0; i < recs.size(); ++i)
        if (!recs[i].done && recs[i].role == 1) return int(i);
    return -1;
}

// Orders the records by x, those of the stop role (when not -1) behind the others; records
// whose x differ by less than the tolerance keep their order.
void dtexSortByX(std::vector<CDxfDTexAnz>& recs, int stop) {
    const auto before = [stop](const CDxfDTexAnz& a, const CDxfDTexAnz& b) {
        const bool sa = a.role == stop, sb = b.role == stop;
        if (sa != sb) return sb;
        return a.pos[0] < b.pos[0] - kSameDTexVal;
    };
    // Adjacent swaps are used because comparing with a tolerance is not a consistent ordering: x
    // values 0, 0.00008 and 0.00016 are equal in neighbouring pairs, yet the first is less than
    // the last. std::sort requires such equality to be transitive. Records that compare equal are
    // not swapped.
    for (size_t i = 1; i < recs.size(); ++i)
        for (size_t j = i; j > 0 && before(recs[j], recs[j - 1]); --j) std::swap(recs[j], recs[j - 1]);
}

// Merges the records of the target role that follow each other along x (a record of the stop
// role ends the walk).
void dtexJoinRows(std::vector<CDxfDTexAnz>& recs, int target, int stop) {
    // The walk relies on this order, since pieces are appended from left to right and those of the
    // stop role must come last.
    dtexSortByX(recs, stop);
    if (recs.empty()) return;
    size_t anchor = 0;
    for (size_t i = 1; i < recs.size(); ++i) {
        CDxfDTexAnz& r = recs[i];
        if (stop >= 0 && r.role == stop) break;
        if (r.done) continue;
        const bool anchorIn = recs[anchor].role == target;
        if (r.role == target && anchorIn) {
            // The later piece's text moves into the anchor piece. The emptied record stays in the
            // list marked done, so the steps that follow have to skip done records.
            recs[anchor].text->m_str += r.text->m_str;
            r.text->m_str.clear();
            r.done = 1;
        } else if ((r.role != target && anchorIn) || (r.role == target && !anchorIn)) {
            // A record of another role breaks the run: target pieces "1" and "2", a value "5" and
            // a target "3" end as "12", "5" and "3".
            anchor = i;
        }
    }
}

} // namespace

// Kind of a character of a value text: 1 digit, -1 decimal point, -2 degree, -3 minute,
// -4 second, -5 radius mark, -11 digit-group comma, -12 digit-group space, 0 any other.
static int _coGetDTexValCharKind(QChar c) {
    const char16_t u = c.unicode();
    // Full-width digits count like ASCII ones, and the full-width point and R below are treated
    // the same way.
    if ((u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19)) return 1;
    switch (u) {
    case u'.': case 0xFF0E: return -1;
    case 0x00B0: case 0x309C: case 0xFF9F: return -2;
    case 0x2019: case 0x2032: case u'\'': return -3;
    case 0x201D: case 0x2033: case u'"': return -4;
    case 0xFF32: case u'R': return -5;
    case u',': return -11;
    case u' ': return -12;
    default: return 0;
    }
}

// Merges the pieces into one string in the work text and returns 1, or returns -1 when there are
// no pieces or they do not form a value with tolerances. decimals is written only when a value was
// found, so the caller must preset it.
int CCnvDXF::_coSetDxfDTexCommonDifference(unsigned char* decimals, CDXFDimensionMember_t& rec) {
    const int n = int(m_aDimText.size());
    if (n == 0) return -1;
    const double paper = m_dPaperScale > 0.0 && std::isfinite(m_dPaperScale) ? m_dPaperScale : 1.0;
    std::vector<CDxfDTexAnz> recs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CZlAText& piece = *m_aDimText[size_t(i)];
        CDxfDTexAnz& r = recs[size_t(i)];
        // The records point at the real pieces, so every merge or replacement below also changes
        // the strings in m_aDimText.
        r.text = &piece;
        // Font heights are in paper units and are scaled back, as the middle lines add them to
        // drawing positions.
        r.height = piece.m_font.m_dHeight * paper;
        r.pos[0] = piece.m_vtRef.x;
        r.pos[1] = piece.m_vtRef.y;
        r.dir[0] = piece.m_font.m_vtDir.x;
        r.dir[1] = piece.m_font.m_vtDir.y;
    }
    const bool valMode = m_prms.m_in.m_nInDimValMode == 1;
    CZlAText& work = _coDimTextWork();
    int found = -1;
    // A single piece in value mode is the value text by itself, so no geometry is examined.
    if (n == 1 && valMode) {
        recs[0].role = 1;
        _coChkDxfDTexValUserStrings(rec, recs, &found);
        work.m_str = recs[0].text->m_str;
        if (found != -1 && decimals) *decimals = (unsigned char)std::min(found, 255);
        return 1;
    }
    const bool rows = n == 1 || _coPreConvertCDiffText(recs);
    if (rows) {
        // Lower parts are joined first, then upper parts, then value pieces. The last call has no
        // stop role and therefore also leaves all records in x order, which the joining below
        // relies on.
        dtexJoinRows(recs, 0, 2);
        dtexJoinRows(recs, 2, 0);
        dtexJoinRows(recs, 1, -1);
    }
    // Tolerance parts two by two, the shorter first.
    int pending = -1;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].done || recs[i].role == 1) continue;
        if (pending < 0) {
            pending = int(i);
            continue;
        }
        // Whole records are exchanged, so position and role travel with the text. For "+0.05" and
        // "0" the "0" comes first.
        if (recs[i].text->m_str.size() < recs[size_t(pending)].text->m_str.size()) std::swap(recs[i], recs[size_t(pending)]);
        pending = -1;
    }
    int prev = -1;
    // Join codes depend on the neighbour to the left among records still in use, so they can be
    // set only after merging and pairing are complete.
    for (CDxfDTexAnz& r : recs) {
        if (r.done) continue;
        if (prev >= 0) r.join = dtexJoinCode(prev, r.role);
        prev = r.role;
    }
    // Runs before the joining, so that the measured number is already replaced by its mark inside
    // the value piece when the strings are put together.
    const int applied = valMode ? _coChkDxfDTexValUserStrings(rec, recs, &found) : 1;
    if (!rows) {
        if (applied == 1) {
            m_aDimText.front()->m_str = recs[0].text->m_str;
        } else {
            QStringList all;
            for (const CDxfDTexAnz& r : recs) all << r.text->m_str;
            // "\P" is the MTEXT paragraph break, so the pieces become lines of one string. The
            // result is still -1, because no value text was formed.
            recs[0].text->m_str = all.join(QStringLiteral("\\P"));
        }
        return -1;
    }
    _coConvertCDiffSpecialCode(recs);
    work.m_vtRef = {recs[0].pos[0], recs[0].pos[1]};
    work.m_font.m_byPlace = 1;
    // The search runs backwards and takes the last value piece. Its sizes go to the front piece,
    // since that is where _coConvertDxfInDimnText looks for them.
    for (size_t i = recs.size(); i-- > 0;) {
        if (recs[i].done || recs[i].role != 1) continue;
        _CZlFont& to = m_aDimText.front()->m_font;
        const _CZlFont& from = recs[i].text->m_font;
        to.m_dHeight = from.m_dHeight;
        to.m_dWidth = from.m_dWidth;
        to.m_dLinePitch = from.m_dLinePitch;
        to.m_dCharPitch = from.m_dCharPitch;
        break;
    }
    // The count is limited to fit the byte; -1 from the search leaves the caller's preset
    // untouched.
    if (found != -1 && decimals) *decimals = (unsigned char)std::min(found, 255);
    return 1;
}

// Decides from the layout whether the pieces are a value with tolerances, and gives each record
// its role. A result of 0 means they are to be kept as separate lines or do not fit the pattern;
// by then the records may already have been turned and reordered.
int CCnvDXF::_coPreConvertCDiffText(std::vector<CDxfDTexAnz>& recs) {
    const size_t n = recs.size();
    if (n == 0) return 0;
    // The first piece's frame.
    const CDxfDTexAnz& f = recs[0];
    std::vector<double> heights{f.height};
    for (size_t i = 1; i < n; ++i) {
        const CDxfDTexAnz& r = recs[i];
        if (std::fabs(r.dir[0] - f.dir[0]) > kSameDTexVal && std::fabs(r.dir[1] - f.dir[1]) > kSameDTexVal) return 0;
        const bool known = std::any_of(heights.begin(), heights.end(),
                                       [&](double h) { return std::fabs(h - r.height) < kSameDTexVal; });
        if (!known) {
            // Up to three different heights are accepted; a fourth rules the pattern out.
            if (heights.size() == 3) return 0;
            heights.push_back(r.height);
        }
    }
    const double c = f.dir[0], s = f.dir[1];
    const double fx = f.pos[0], fy = f.pos[1];
    recs[0].centre = fy + f.height / 2.0;
    for (size_t i = 1; i < n; ++i) {
        CDxfDTexAnz& r = recs[i];
        const double dx = r.pos[0] - fx, dy = r.pos[1] - fy;
        // Positions are turned about the first piece so that its direction becomes the x axis and
        // rows are level. With direction (0,1), a piece 5 above the first one moves to 5 to its
        // right at the same y.
        r.pos[0] = fx + dx * c + dy * s;
        r.pos[1] = fy - dx * s + dy * c;
        r.centre = r.pos[1] + r.height / 2.0;
    }
    // By middle line upwards; on one line the larger x first.
    const bool three = n == 3;
    // The number of passes is bounded because the tolerance, and the middle lines lowered during
    // sorting, give no guarantee that the swapping settles by itself.
    for (size_t pass = 0; pass < n * n + 2; ++pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            CDxfDTexAnz& a = recs[i];
            CDxfDTexAnz& b = recs[i + 1];
            if (std::fabs(a.centre - b.centre) < kSameDTexVal) {
                if (a.pos[0] < b.pos[0]) {
                    std::swap(a, b);
                    swapped = true;
                    // Equal pieces of a three-piece text: the one moved back goes below.
                    if (three && std::fabs(a.height - b.height) < kSameDTexVal) b.centre -= b.height / 10.0;
                }
            } else if (a.centre > b.centre) {
                std::swap(a, b);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    // Pieces that all start inside the first ones' spans are lines of one text.
    const double paper = m_dPaperScale > 0.0 && std::isfinite(m_dPaperScale) ? m_dPaperScale : 1.0;
    bool apart = false;
    const size_t m = std::min<size_t>(n, 3);
    for (size_t i = 0; i < m && !apart; ++i) {
        const double from = recs[i].pos[0];
        // A span is the character count times the character width in drawing units, plus one paper
        // unit. Five characters of width 2 at paper scale 1 reach 11 to the right of their start.
        const double to = from + double(recs[i].text->m_str.size()) * recs[i].text->m_font.m_dWidth * paper + paper;
        for (size_t j = i + 1; j < m; ++j)
            if (recs[j].pos[0] < from || recs[j].pos[0] > to) apart = true;
    }
    // Starts that all fall inside one another's spans mean lines stacked above each other, not
    // parts set beside a value.
    if (!apart) return 0;
    // Rows.
    CDxfDTexRow rows[3];
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        CDxfDTexAnz& r = recs[i];
        // The records are sorted upwards by middle line, so comparing with the newest row is
        // enough to detect the next one. A fourth row rejects the pattern.
        if (count == 0 || std::fabs(r.centre - rows[count - 1].centre) > kSameDTexVal) {
            if (count == 3) return 0;
            // Within a row the larger x comes first, so the row's x is that of its rightmost
            // piece.
            rows[count++] = {r.pos[0], r.centre, r.height};
        }
        // For now the role is the row number from the bottom. With three rows this already matches
        // lower, value and upper; the cases of one and two rows assign the roles anew.
        r.role = count - 1;
    }
    if (count == 1) {
        for (CDxfDTexAnz& r : recs) r.role = 1;
        return 1;
    }
    if (count == 2) return _coPreSetJudged2ranksCDiffTextCode(recs, rows);
    return _coPreSetJudged3ranksCDiffTextCode(recs, rows);
}

// The row that starts further left holds the value, with the upper row winning a tie. If the lower
// row is at x 0 and the upper one at x 12, the lower row is the value and the upper row the raised
// part.
int CCnvDXF::_coPreSetJudged2ranksCDiffTextCode(std::vector<CDxfDTexAnz>& recs, const CDxfDTexRow* rows) {
    const int value = rows[1].x > rows[0].x ? 0 : 1;
    const int other = 1 - value;
    const int otherRole = rows[other].centre > rows[value].centre ? 2 : 0;
    for (CDxfDTexAnz& r : recs) r.role = r.role == value ? 1 : otherRole;
    return 1;
}

int CCnvDXF::_coPreSetJudged3ranksCDiffTextCode(std::vector<CDxfDTexAnz>&, const CDxfDTexRow* rows) {
    // Three rows starting at the same x are a plain stack of lines. In any other case the roles
    // set from the row numbers stand.
    const bool oneX = std::fabs(rows[0].x - rows[1].x) < kSameDTexVal && std::fabs(rows[0].x - rows[2].x) < kSameDTexVal;
    return oneX ? 0 : 1;
}

// Joins the remaining strings into the work text with the characters of their join codes. A value
// "25", upper "+0.1" and lower "-0.2" in that order give "25" U+E082 "+0.1" U+E085 U+E083 "-0.2".
// The first record has no predecessor and is taken without join characters.
void CCnvDXF::_coConvertCDiffSpecialCode(std::vector<CDxfDTexAnz>& recs) {
    if (recs.empty()) return;
    QString text = recs[0].text->m_str;
    for (size_t i = 1; i < recs.size(); ++i) {
        if (recs[i].done) continue;
        text += dtexJoinChars(recs[i].join) + recs[i].text->m_str;
    }
    _coDimTextWork().m_str = text;
}

void CCnvDXF::_coConvertDxfDTexValDimnCode(std::vector<CDxfDTexAnz>& recs, int* decimals) {
    int dec = -1;
    if (m_prms.m_in.m_nInDimText != 0) {
        const int v = dtexValueIndex(recs);
        if (v >= 0) {
            QString& s = recs[size_t(v)].text->m_str;
            int at = 0;
            while (at < s.size() && _coGetDTexValCharKind(s[at]) != 1) ++at;
            // A value with its leading zero left out (".3") starts at its decimal point.
            if (at > 0 && at < s.size() && _coGetDTexValCharKind(s[at - 1]) == -1) --at;
            if (at < s.size()) {
                bool mark = false;
                int end = at;
                for (; end < s.size(); ++end) {
                    int kind = _coGetDTexValCharKind(s[end]);
                    // A comma or blank groups digits only before a group of three digits; a
                    // comma before other digits is a decimal comma ("46,72").
                    if (kind == -11 || kind == -12) {
                        int run = 0;
                        while (end + 1 + run < s.size() && _coGetDTexValCharKind(s[end + 1 + run]) == 1) ++run;
                        // In "1,250" three digits follow the comma, so it groups digits and sets
                        // m_nDimDigitGroup to 1. In "46,72" only two follow, and the comma starts
                        // the decimals instead.
                        const bool group = run == 3 && _kAnzIsBetweenDigits(s, end);
                        if (!group) kind = (kind == -11 && run > 0 && dec == -1) ? -1 : 0;
                    }
                    // The radius mark ends the number like any ordinary character, while degree,
                    // minute and second marks belong to it.
                    if (kind == 0 || kind == -5) break;
                    if (kind == 1) {
                        // Digits after an angle mark are not counted: "12.5°30'" has one decimal.
                        if (dec != -1 && !mark) ++dec;
                    } else if (kind == -1) {
                        dec = 0;
                    } else if (kind == -11) {
                        m_nDimDigitGroup = 1;
                    } else if (kind == -12) {
                        m_nDimDigitGroup = 2;
                    } else {
                        mark = true;
                    }
                }
                // A number without a decimal point has 0 decimals, which differs from -1 for no
                // number found.
                if (dec == -1) dec = 0;
                s = s.left(at) + QChar(kValMark) + s.mid(end);
            }
        }
    }
    if (decimals) *decimals = dec;
}

// Takes the override's own text off the value piece, replaces the number in what is left and puts
// the text back. With override "2x<>" and drawn text "2x15" only "15" becomes the mark; searching
// the whole string would have taken the "2". A result of 0 means the override was empty or ignored
// by setting.
int CCnvDXF::_coChkDxfDTexValUserStrings(const CDXFDimensionMember_t& rec, std::vector<CDxfDTexAnz>& recs,
                                         int* decimals) {
    const QString& over = rec.m_strText;
    if (m_prms.m_in.m_nInValUserText == 1 || over.isEmpty()) {
        _coConvertDxfDTexValDimnCode(recs, decimals);
        return 0;
    }
    const qsizetype mark = over.indexOf(QStringLiteral("<>"));
    const bool withValue = mark >= 0;
    QString prefix = _coDxfCode2Text(withValue ? over.left(mark) : over);
    QString suffix = withValue ? _coDxfCode2Text(over.mid(mark + 2)) : QString();
    const int v = dtexValueIndex(recs);
    // Without a value piece the override has nowhere to go.
    if (v < 0) return 1;
    QString& str = recs[size_t(v)].text->m_str;
    // An override without "<>" shows no measured value, so the piece keeps its text and no
    // decimals are reported.
    if (!withValue) return 1;
    // If the drawn text does not begin with the override's prefix, neither prefix nor suffix is
    // used and the number is sought in the whole string.
    if (!str.startsWith(prefix)) {
        prefix.clear();
        suffix.clear();
    } else if (str.size() > prefix.size()) {
        str = str.mid(prefix.size());
    }
    bool tolerances = false;
    for (size_t i = size_t(v) + 1; i < recs.size(); ++i)
        if (!recs[i].done && (recs[i].role == 0 || recs[i].role == 2)) tolerances = true;
    // With tolerance parts behind the value the suffix is not cut from the value piece, and it
    // must not be added again either.
    if (tolerances || !str.contains(suffix)) {
        suffix.clear();
    } else if (!suffix.isEmpty()) {
        if (str.endsWith(suffix)) str.chop(suffix.size());
        else str.remove(str.lastIndexOf(suffix), suffix.size());
    }
    // str refers to the piece itself, so the call works on the shortened string in place, and
    // prefix and suffix can be put back only afterwards.
    if (!str.isEmpty()) _coConvertDxfDTexValDimnCode(recs, decimals);
    str = prefix + str + suffix;
    return 1;
}

// Sets the text sizes in three steps: a fixed height from the text style, then the record's text
// height, which wins if present, and finally the overall scale. The order matters because each
// step overwrites or multiplies the result of the one before.
void CCnvDXF::_coResetDimTxtAttr(CZlStrAttr& attr, const CDXFDimensionMember_t& rec) {
    _CZlFont& f = attr.m_font;
    double paper = 1.0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    if (base && base->ckGetCZlEnv()) base->ckGetCZlEnv()->ckGetPScale(&paper, nullptr);
    if (!(paper > 0.0) || !std::isfinite(paper)) paper = 1.0;
    // A DIMSCALE of 0 (fitted to the layout) or worse counts as none.
    const bool scaled = rec.m_pScale && *rec.m_pScale > 0.0 && std::isfinite(*rec.m_pScale);
    // The height is remembered before any change, so the offsets are scaled from the original
    // size: going from 2 to 3 multiplies them by 1.5. An old height that is zero, negative or
    // non-finite leaves them alone.
    const double old = f.m_dHeight;
    const auto spacing = [&f, old](double h) {
        if (old > 0.0 && std::isfinite(old)) {
            f.m_dRefOffY *= h / old;
            f.m_dRefOffX *= h / old;
        }
    };
    bool styleSize = false;
    if (!rec.m_strTextStyle.isEmpty()) {
        CDXFTabStyleMember_t style;
        // A style height of 0 is the DXF way of saying that the height is not fixed, so such a
        // style sets no sizes.
        if (brReadDxfTableStyleData(rec.m_strTextStyle, style) && style.m_dHeight != 0.0 && std::isfinite(style.m_dHeight)) {
            const double h = style.m_dHeight;
            const double wf = style.m_dWidthFactor > 0.0 && std::isfinite(style.m_dWidthFactor) ? style.m_dWidthFactor : 1.0;
            f.m_dHeight = h;
            f.m_dWidth = h * wf;
            f.m_dLinePitch = h * 0.28;
            f.m_dCharPitch = h * wf * 0.28;
            if (rec.m_pScale) spacing(h);
            styleSize = true;
        }
    }
    if (rec.m_pTextHeight && std::isfinite(*rec.m_pTextHeight)) {
        const double t = *rec.m_pTextHeight;
        f.m_dHeight = t;
        f.m_dWidth = t * 0.6;
        f.m_dLinePitch = t * 0.28;
        f.m_dCharPitch = f.m_dWidth * 0.28;
        // The offsets are skipped here if the style step has already handled them, since both
        // ratios start from the same old height and would otherwise multiply.
        if (!styleSize && !(rec.m_pTextMove && *rec.m_pTextMove == 1) && rec.m_pScale) spacing(t);
    }
    double k = 1.0;
    // A dimension scale of 50 at paper scale 50 gives 1 and leaves the sizes as they are; without
    // a usable dimension scale, a paper scale of 2 halves them.
    if (scaled) k = *rec.m_pScale / paper;
    else if (std::fabs(paper - 1.0) > 1e-6) k = 1.0 / paper;
    // Offsets take the same factor as the sizes, so the distance between text and dimension line
    // stays in proportion.
    for (double* v : {&f.m_dHeight, &f.m_dWidth, &f.m_dLinePitch, &f.m_dCharPitch, &f.m_dRefOffY, &f.m_dRefOffX})
        *v *= k;
}
