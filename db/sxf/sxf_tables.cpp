// The SXF attribute tables: reading them into the drawing's layers and pens and into the
// conversion tables, marking the attributes the entities to be written use, writing those.

#include "db/sxf/sxf_tables.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/core/str_util.h"
#include "db/draw/kui.h"
#include "db/draw/ltype.h"
#include "db/draw/mcolor.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/special/plist.h"
#include "db/special/ref_ent.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/text/atext.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "outside/sxf/sxf_records.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

// ---- conversion table ----

UINT CKSXFCvTab::GetAt(int i) const {
    if (!ckIsIn(i)) throw std::invalid_argument("SXF table index " + std::to_string(i));
    return m_v[size_t(i)];
}

// The reference points into the table's storage, so it goes stale as soon as the table grows or is
// emptied.
UINT& CKSXFCvTab::ElementAt(int i) {
    if (!ckIsIn(i)) throw std::invalid_argument("SXF table index " + std::to_string(i));
    return m_v[size_t(i)];
}

void CKSXFCvTab::SetAtGrow(int i, UINT v) {
    if (i < 0) throw std::invalid_argument("SXF table index " + std::to_string(i));
    // Slots skipped by the growth hold 0: setting index 5 in a table of 2 makes 6 slots with 2 to
    // 4 at 0. A skipped code is thus inside the table, and newEntity turns its 0 into the fallback
    // value.
    if (i >= GetSize()) m_v.resize(size_t(i) + 1, 0);
    m_v[size_t(i)] = v;
}

void CKSXFCvTab::SetSize(int n) { m_v.resize(size_t(std::max(0, n)), 0); }

// ---- reference-figure table ----

namespace {
std::vector<int> g_refFig;
}

void sxfref::set(int index, int value) {
    if (index < 0) return;
    if (size_t(index) >= g_refFig.size()) g_refFig.resize(size_t(index) + 1, 0);
    g_refFig[size_t(index)] = value;
}

// A slot never set but below the highest set index answers 0, and one past the end answers -1:
// after set(3, 7) on an empty table, get(1) is 0 and get(9) is -1.
int sxfref::get(int index) {
    if (index < 0 || size_t(index) >= g_refFig.size()) return -1;
    return g_refFig[size_t(index)];
}

void sxfref::clear() { g_refFig.clear(); }

// ---- names and rules ----

namespace sxftab {

// Read by _ckEntAttrAnz to limit the marking to selected entities. It counts at the top level
// only: the contents of blocks and references are marked whether selected or not.
bool sm_bSaveSelOnly = false;

// The order carries meaning. Names 0 to 7 stand for drawing colours 1 to 8, names 8 to 14 pair
// with the seven reference colours, and the last is read as colour 1. _ckWriteSXFColor takes its
// names from 8 on by the same order.
const char* const kPreColourNames[16] = {"white",      "red",       "green",    "yellow",     "blue",   "magenta",
                                         "cyan",       "darkgray",  "deeppink", "brown",      "orange", "lightgreen",
                                         "lightblue",  "lavender",  "lightgray", "black"};
// Entry n - 1 is the name written for colour n. Colour 1 goes out as black, and preColourOf reads
// both black and white as 1.
const char* const kWriteColourNames[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "darkgray"};
const char* const kPreLTypeNames[19] = {"continuous",
                                        "dashed spaced",
                                        "dotted",
                                        "chain",
                                        "chain double dash",
                                        "dashed space",
                                        "long dashed dotted",
                                        "long dashed double-dotted",
                                        "",
                                        "dashed",
                                        "",
                                        "dashed dotted",
                                        "dashed double-dotted",
                                        "",
                                        "double-dashed dotted",
                                        "double-dashed double-dotted",
                                        "dashed triplicate-dotted",
                                        "double-dashed triplicate-dotted",
                                        "long dashed triplicate-dotted"};
// Runs in step with kPreLTypeNames, so an entry added to one needs its partner in the other and a
// new count in preLineTypeOf. The name "dashed" stands at index 9 and gives 10; the last five
// names share 15.
const int kPreLTypeNumbers[19] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 12, 13, 9, 15, 15, 15, 15, 15};
const char* const kWriteLTypeNames[7] = {"dashed",          "dotted",           "chain",
                                         "chain double dash", "dashed spaced",  "long dashed dotted",
                                         "long dashed double-dotted"};
// In _ckReadSXFLineWidth, entry n is the widest width that goes to pen n, from 0.18 for pen 1 to
// 2.0 for pen 8.
const double kReadWidths[9] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
const double kWriteWidths[10] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0, 3.0};

namespace {
const COLORREF kRefRgb[7] = {RGB(192, 0, 128),   RGB(192, 128, 64),  RGB(255, 128, 0),  RGB(128, 192, 128),
                             RGB(0, 128, 255),   RGB(128, 64, 255),  RGB(192, 192, 192)};
// The search leaves out colours 1 to 8, which are written under fixed names, so a user colour is
// never mapped to one of them.
constexpr int kFirstTableColour = 9;
constexpr int kLastTableColour = 256;
} // namespace

int nearestColour(COLORREF rgb, bool higherWins) {
    int best = kFirstTableColour;
    int bestDist = -1;
    for (int n = kFirstTableColour; n <= kLastTableColour; ++n) {
        const int d = ohDiffColor(rgb, CKUi::sm_rgbs[size_t(n - 1)]);
        // Colours count from 1 and the palette from 0, hence n - 1. On a tie the lowest number
        // wins, or the highest with higherWins: if 20 and 40 are equally near, the answer is 20 or
        // 40.
        if (bestDist < 0 || d < bestDist || (higherWins && d == bestDist)) {
            best = n;
            bestDist = d;
        }
    }
    return best;
}

// Worked out from the palette as it stands at the call, so reader and writer agree on these
// numbers only while the palette stays the same.
void referenceColours(int out[7]) {
    for (int k = 0; k < 7; ++k) out[k] = nearestColour(kRefRgb[k], false);
}

// The match is exact, capitals included. The -1 for an unknown name is stored in the table, and
// newEntity later falls back to line type 1.
int preLineTypeOf(const char* name) {
    for (int k = 0; k < 19; ++k)
        if (std::strcmp(name, kPreLTypeNames[k]) == 0) return kPreLTypeNumbers[k];
    return -1;
}

int preColourOf(const char* name, const int refs[7]) {
    for (int k = 0; k < 16; ++k) {
        if (std::strcmp(name, kPreColourNames[k]) != 0) continue;
        if (k < 8) return k + 1;
        if (k < 15) return refs[k - 8];
        return 1;
    }
    return -1;
}

// The pattern's value count written as segments: reduced by one when odd.
int segmentCount(const tagZlLTypeData& lt) {
    // A pattern of 7 values counts as 6, and one of a single value as 0, which userLineTypeOf
    // passes over.
    int n = std::clamp(lt.count, 0, 20);
    if (n % 2) --n;
    return n;
}

int userLineTypeOf(int segment, const double* pitch, int code) {
    for (int n = 1; n <= 16; ++n) {
        const tagZlLTypeData& lt = CKLType::sm_LTtables[n - 1];
        const int cn = segmentCount(lt);
        // The counts are compared first, so that pitch is read only as far as segment says and
        // never past kMaxPitches.
        if (cn == 0 || cn != segment || cn > sxf::kMaxPitches) continue;
        bool same = true;
        for (int i = 0; i < cn && same; ++i) same = std::fabs(lt.dash[i]) == pitch[i];
        if (same) return n;
    }
    // No pattern matched, so the number is made from the code, two codes to a number: 16 and 17
    // give 8, 20 gives 10, and from 32 on the clamp holds it at 16.
    return std::clamp((code - 16) / 2 + 8, 1, 16);
}

bool lookup(const CKSXFCvTab& tab, int code, const QString& feature, int& out) {
    if (!tab.ckIsIn(code)) {
        CZlBase::ckSXFErrMsg(1, feature, -1, QString());
        return false;
    }
    out = tab.ckGetInt(code);
    return true;
}

double writingWidth(double w) {
    // Rounds up to the next width of the list, so 0.3 gives 0.35. A width above 3.0 is kept as it
    // is: 4.0 stays 4.0.
    for (double s : kWriteWidths)
        if (s >= w) return s;
    return w;
}

// Takes the message of the call that failed, so it must come straight after that call, before the
// library is used again. The result is 0 in each case, so that callers can return it as their own
// failure.
int libraryFailure(int reading) {
    QString t1, t2;
    int code = 0;
    SXF_PopMsg(t1, &code, t2);
    CZlBase::ckSXFErrMsg(reading, t1, code == 0 ? -1 : code, t2);
    return 0;
}

int closeQuietly() {
    // Also called by guards as they leave: nothing may escape.
    int r = -1;
    try {
        r = SXF_Close();
        QString t1, t2;
        int code = 0;
        // Takes up the message of the close, so that a later SXF_PopMsg does not report it for
        // some other call.
        SXF_PopMsg(t1, &code, t2);
    } catch (...) {
    }
    return r;
}

// The wanted code is the normal end of a reading loop and shows no box; any other code is a real
// failure. The message is used up here, so the caller must not ask the library for it again.
bool endedWith(int want) {
    QString t1, t2;
    int code = 0;
    SXF_PopMsg(t1, &code, t2);
    if (code == want) return true;
    CZlBase::ckSXFErrMsg(1, t1, code == 0 ? -1 : code, t2);
    return false;
}

QString fromField(const char* buf, size_t size) {
    QString out;
    // A field filled to its last byte has no terminator. strnlen stops at the field's size, and
    // the QByteArray supplies the terminator that the conversion needs.
    const size_t n = strnlen(buf, size);
    if (n) muStrTv2U(QByteArray(buf, qsizetype(n)).constData(), out, 1);
    return out;
}

FolderGuard::FolderGuard() : saved(QDir::currentPath()) {}

FolderGuard::~FolderGuard() {
    try {
        QDir::setCurrent(saved);
    } catch (...) {
    }
}

} // namespace sxftab

// ---- error box helpers ----

namespace {

// Every record of a table until its end flag, or until the table's end code when the
// library has none left (the layer table has no end code: a file without layers fails).
// fn(code, record) stores the record. 1, or 0 after the reading box.
template <class Rec, class Fn>
int eachRecord(int table, bool endCodeEnds, Fn fn) {
    // The end flag comes together with the last record, so the record is stored before the loop
    // looks at the flag.
    for (int end = 0; !end;) {
        Rec rec{};
        const int code = SXF_ReadTable(table, &rec, &end);
        if (code < 0) {
            if (!endCodeEnds) return sxftab::libraryFailure(1);
            // The end codes run in step with the table numbers: table 3, for example, ends with
            // ErrNoLayer + 2.
            return sxftab::endedWith(int(sxf::ErrNoLayer) + table - 1) ? 1 : 0;
        }
        fn(code, rec);
    }
    return 1;
}

// The coded form of name in a zero-filled field of size bytes; false (and the output box)
// when it does not fit.
bool toField(const QString& name, char* field, size_t size) {
    // Cleared on each call because the layer writer reuses one record for several tries at a name.
    std::memset(field, 0, size);
    QByteArray coded;
    muStrU2Tv(name, coded, 1);
    // A name exactly as long as the field is refused as well, since the terminator needs a byte.
    if (size_t(coded.size()) >= size) {
        CZlBase::ckSXFErrMsg(0, name, -1, QString());
        return false;
    }
    std::memcpy(field, coded.constData(), size_t(coded.size()));
    return true;
}

// Numbers count from 1 and slots from 0, so number 5 marks slot 4. Numbers of 0 and below are
// ignored.
void mark(CKSXFCvTab& tab, int number) {
    if (number >= 1) tab.SetAtGrow(number - 1, 1);
}

} // namespace

// ---- reading ----

int CZlEntGrp::_ckReadSXFLayer() {
    CZlPicInfo* pic = thisDbBase()->ckGetCZlPicInfo();
    return eachRecord<sxf::LayerRec>(kSxfTabLayer, false, [pic](int code, const sxf::LayerRec& rec) {
        // Codes beyond the drawing's 255 layers are passed over; names are cut to 40 characters.
        CZlLayer* layer = (code >= 1 && code <= CZlPicInfo::kLayerCn) ? pic->ckGetLayer(code) : nullptr;
        if (!layer) return;
        const QString name = sxftab::fromField(rec.name, sizeof rec.name).left(CZlLayer::kNameMax);
        // The whole field is cleared first, so that no tail of a longer old name remains and the
        // copied name ends in zero.
        std::fill(std::begin(layer->m_szName), std::end(layer->m_szName), u'\0');
        std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), layer->m_szName);
        layer->m_byStatus = rec.lflag == 1 ? 0 : CZlLayer::ST_HIDDEN;
    });
}

int CZlEntGrp::_ckReadSXFColor() {
    CKSXFCvTab& tab = thisDbBase()->m_aSXFColorCv;
    tab.RemoveAll();
    int refs[7];
    sxftab::referenceColours(refs);
    // The preset colours are read first, and the && keeps the user colours from being read once
    // that has failed.
    return eachRecord<sxf::PreColourRec>(kSxfTabPreColor, true,
                                         [&](int code, sxf::PreColourRec& rec) {
                                             rec.name[sizeof rec.name - 1] = 0;
                                             tab.SetAtGrow(code, UINT(sxftab::preColourOf(rec.name, refs)));
                                         }) &&
           eachRecord<sxf::UserColourRec>(kSxfTabUserColor, true, [&](int code, const sxf::UserColourRec& rec) {
               // RGB keeps one byte for each channel, so without the clamp a value of 300 would
               // turn into 44.
               const COLORREF rgb =
                   RGB(std::clamp(rec.red, 0, 255), std::clamp(rec.green, 0, 255), std::clamp(rec.blue, 0, 255));
               tab.SetAtGrow(code, UINT(sxftab::nearestColour(rgb, true)));
           });
}

int CZlEntGrp::_ckReadSXFLineType() {
    CKSXFCvTab& tab = thisDbBase()->m_aSXFLTypeCv;
    tab.RemoveAll();
    return eachRecord<sxf::PreLineTypeRec>(kSxfTabPreLType, true,
                                           [&](int code, sxf::PreLineTypeRec& rec) {
                                               rec.name[sizeof rec.name - 1] = 0;
                                               tab.SetAtGrow(code, UINT(sxftab::preLineTypeOf(rec.name)));
                                           }) &&
           eachRecord<sxf::UserLineTypeRec>(kSxfTabUserLType, true, [&](int code, const sxf::UserLineTypeRec& rec) {
               tab.SetAtGrow(code, UINT(sxftab::userLineTypeOf(rec.segment, rec.pitch, code)));
           });
}

int CZlEntGrp::_ckReadSXFLineWidth() {
    CZlBase* base = thisDbBase();
    CKSXFCvTab& tab = base->m_aSXFWidthCv;
    tab.RemoveAll();
    std::map<int, double> widths; // by code, ascending
    if (!eachRecord<sxf::WidthRec>(kSxfTabWidth, true,
                                   [&](int code, const sxf::WidthRec& rec) { widths[code] = rec.width; }))
        return 0;
    if (widths.empty()) return 1;
    double* pens = base->ckGetCZlEnv()->m_dPlotPenWd;
    // With up to 8 widths each gets a pen of its own in the order of the codes, whatever their
    // numbers: codes 3 and 12 become pens 1 and 2. Pens after the last one keep their width.
    if (widths.size() < 9) {
        int pen = 1;
        for (const auto& [code, w] : widths) {
            pens[pen - 1] = w;
            tab.SetAtGrow(code, UINT(pen));
            ++pen;
        }
        return 1;
    }
    // Too many widths for a pen each, so they are grouped by size: each pen takes the widths up to
    // its standard that are not yet taken. Widths 0.13 and 0.18 go to pen 1 at 0.18, and 0.2 goes
    // to pen 2 at 0.25. A pen that takes none keeps its old width.
    if (widths.rbegin()->first >= 10) {
        std::map<int, bool> taken;
        for (int pen = 1; pen <= 8; ++pen) {
            const double standard = sxftab::kReadWidths[pen];
            bool any = false;
            for (const auto& [code, w] : widths) {
                // Without the taken mark, a width of 0.13 would fit the later pens too and finish
                // at pen 8.
                if (taken[code] || w > standard) continue;
                taken[code] = true;
                tab.SetAtGrow(code, UINT(pen));
                any = true;
            }
            if (any) pens[pen - 1] = standard;
        }
        bool left = false;
        for (const auto& [code, w] : widths) {
            if (taken[code]) continue;
            tab.SetAtGrow(code, 8);
            left = true;
        }
        if (left) pens[7] = sxftab::kReadWidths[8];
        return 1;
    }
    // Nine or more codes, all below 10: codes 1 to 8 are the pens; any other code (9, or
    // one of a table lacking some of 1 to 8) has no pen of its own and draws with pen 8.
    for (const auto& [code, w] : widths) {
        if (code >= 1 && code <= 8) {
            pens[code - 1] = w;
            tab.SetAtGrow(code, UINT(code));
        } else {
            tab.SetAtGrow(code, 8);
        }
    }
    return 1;
}

int CZlEntGrp::_ckReadSXFStrFont() {
    CKSXFCvTab& tab = thisDbBase()->m_aSXFFontCv;
    tab.RemoveAll();
    const int fontCn = kGlobalGetAllFontCn();
    return eachRecord<sxf::FontRec>(kSxfTabFont, true, [&](int code, const sxf::FontRec& rec) {
        const QString name = sxftab::fromField(rec.name, sizeof rec.name);
        // A font the program does not know keeps index 0. Otherwise the first font whose name
        // matches, capitals aside, is used.
        int index = 0;
        for (int i = 0; i < fontCn; ++i) {
            const QString f = kGlobalGetFontName(i);
            if (!f.isEmpty() && f.compare(name, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
        tab.SetAtGrow(code, UINT(index));
    });
}

// ---- marking ----

namespace {

void markGroup(CZlBase* base, CZlEntGrp* grp, bool selectedOnly);
void markOne(CZlBase* base, CZlEntGrp* grp, CZlEnt* e, bool selectedOnly);

// Colour, pen and line type of one entity, and the fonts, colours and pens of its parts.
struct AttrMarks {
    CZlBase* base;
    // The floor of 1 and Index(2) are the same as in _ckGetSXFColorCode, so that marking and
    // look-up land on the same slot.
    void colour(const MCOLOR& c) const { mark(base->m_aSXFColorCv, std::max<int>(1, c.Index(2))); }
    void pen(int p) const { mark(base->m_aSXFWidthCv, std::clamp(p, 1, 8)); }
    void ltype(int t) const { mark(base->m_aSXFLTypeCv, std::clamp(t, 1, 16)); }
    void font(const _CZlFont* f) const {
        // The font index counts from 0 and is itself the slot, unlike colours, pens and line
        // types, which go through mark and its shift by one.
        if (f) base->m_aSXFFontCv.SetAtGrow(std::max(0, int(f->m_iFont)), 1);
    }
    // Every font slot the entity has.
    void fonts(CZlEnt* e) const {
        for (int k = 0; k < 4; ++k)
            font(e->ckVGet_CZlFont(k));
    }
    // Every colour the entity lists.
    void colours(CZlEnt* e) const {
        MCOLOR c[16];
        const int n = std::min(e->coGetColors(nullptr), 16);
        if (n > 0) e->coGetColors(c);
        for (int k = 0; k < n; ++k)
            colour(c[k]);
    }
};

// The parts of a tolerance frame, leader or datum as the figure writer writes them: the
// entities of its decomposition, marked as any other entity.
void markGtParts(CZlBase* base, CZlEntGrp* grp, CZlEnt* e) {
    auto* gt = dynamic_cast<CZlGtEnt*>(e);
    if (!gt) return;
    std::vector<CZlEnt*> parts;
    // The parts are made for the marking alone and are deleted one by one after it. Selection is
    // ignored for them, as it was already tested on e.
    gt->ckDup2Block(parts, grp);
    for (CZlEnt* p : parts) {
        markOne(base, grp, p, false);
        p->ckDel();
    }
}

void markGroup(CZlBase* base, CZlEntGrp* grp, bool selectedOnly) {
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        markOne(base, grp, grp->ckGetEntAt(i), selectedOnly);
}

void markOne(CZlBase* base, CZlEntGrp* grp, CZlEnt* e, bool selectedOnly) {
    const AttrMarks m{base};
    {
        if (!e) return;
        // These tests come before the layer is marked, so an entity passed over adds no layer to
        // the file either.
        if (e->IsMarkuped() || (e->m_wFlag & 0x0001)) return;
        if (selectedOnly && !e->ckIsSelected()) return;
        const int type = e->ckType();
        if (type == 44 || type == 45 || type == 70 || type == 48) return;
        mark(base->m_aSXFLayerCv, e->m_wLayer);
        switch (type) {
        case 27: break;
        case 2: m.colour(e->m_mcColor1); break;
        case 28:
        case 29:
            m.colour(e->m_mcColor1);
            m.ltype(1);
            // The referenced file's entities are written as a figure: reloaded and marked.
            if (auto* ref = CZlRefEnt::s_ckCast(e)) {
                ref->coUpdateRef(1);
                if (ref->thisGrp() && ref->thisGrp()->ckGetEntCn() > 0) markGroup(base, ref->thisGrp(), false);
            }
            break;
        case 55:
            m.colour(e->m_mcColor1);
            m.pen(1);
            m.ltype(e->m_byLType);
            break;
        case 7:
            m.colour(e->m_mcColor1);
            m.pen(e->m_byPen1);
            m.colour(e->m_mcColor2);
            m.pen(e->m_byPen2);
            m.ltype(1);
            m.ltype(4);
            m.ltype(e->m_byLType);
            break;
        case 10:
        case 54:
            m.colour(e->m_mcColor1);
            m.pen(e->m_byPen1);
            if (auto* t = dynamic_cast<CZlAText*>(e)) m.font(&t->m_font);
            break;
        case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 71:
        case 22: case 23: case 24: case 56: case 57:
            m.colour(e->m_mcColor1);
            m.pen(e->m_byPen1);
            m.ltype(1);
            m.colour(e->m_mcColor2);
            m.pen(e->m_byPen2);
            m.fonts(e);
            break;
        case 60: case 61: case 62:
            // Colour, pen and line type 1, the text colour and pen, and every further part's
            // colour, pen and font the entity has.
            m.colour(e->m_mcColor1);
            m.pen(e->m_byPen1);
            m.ltype(1);
            m.colour(e->m_mcColor2);
            m.pen(e->m_byPen2);
            m.colours(e);
            if (auto* gt = dynamic_cast<CZlGtEnt*>(e)) {
                BYTE pens[16] = {};
                const int n = std::min(gt->coGetPens(nullptr), 16);
                if (n > 0) gt->coGetPens(pens);
                for (int k = 0; k < n; ++k)
                    m.pen(pens[k]);
            }
            m.fonts(e);
            markGtParts(base, grp, e);
            break;
        case 21: case 25: case 26: case 49:
            m.colour(e->m_mcColor1);
            m.pen(e->m_byPen1);
            m.ltype(1);
            break;
        case 46:
            if (auto* pl = CZlPlist::s_ckAsPlist(e)) {
                const BYTE d = pl->m_byDisp;
                if (d & tagZlPLIST::DISP_FRAME) {
                    m.colour(pl->m_mcColor1);
                    m.pen(pl->m_byPen1);
                    m.ltype(pl->m_byFrameLType);
                }
                if (d & tagZlPLIST::DISP_BOUND) {
                    m.colour(pl->m_mcBound);
                    m.pen(pl->m_byBoundPen);
                    m.ltype(pl->m_byBoundLType);
                }
                if (d & tagZlPLIST::DISP_RULE) {
                    m.colour(pl->m_mcRule);
                    m.pen(pl->m_byRulePen);
                    m.ltype(pl->m_byRuleLType);
                }
                if (d & tagZlPLIST::DISP_TITLE) {
                    m.colour(pl->m_mcColor2);
                    m.pen(pl->m_byPen2);
                    m.font(&pl->m_fontTitle);
                }
                if ((d & tagZlPLIST::DISP_VALUE) && pl->m_wRows > 1) {
                    m.colour(pl->m_mcVal);
                    m.pen(pl->m_byValPen);
                    m.font(&pl->m_fontValue);
                }
            }
            break;
        case 99:
            if (auto* blk = dynamic_cast<CZlBlock*>(e); blk && blk->thisGrp()) markGroup(base, blk->thisGrp(), false);
            break;
        default:
            m.colour(e->m_mcColor1);
            m.pen(e->m_byPen1);
            m.ltype(e->m_byLType);
            break;
        }
    }
}

} // namespace

// The tables must be empty beforehand, because a code left from a reading would count as a mark.
// The writers then swap each mark for the code the library gives.
void CZlEntGrp::_ckEntAttrAnz() { markGroup(thisDbBase(), this, sxftab::sm_bSaveSelOnly); }

// The answer is the file's code only once _ckWriteSXFColor has run; until then the slot holds just
// the mark.
int CZlEntGrp::_ckGetSXFColorCode(const MCOLOR& colour) {
    const int n = std::max<int>(1, colour.Index(2));
    return thisDbBase()->m_aSXFColorCv.ckGetInt(n - 1);
}

// ---- writing ----

int CZlEntGrp::_ckWriteSXFLayer() {
    CZlBase* base = thisDbBase();
    CKSXFCvTab& tab = base->m_aSXFLayerCv;
    for (int i = 0; i < tab.GetSize() && i < CZlPicInfo::kLayerCn; ++i) {
        if (!tab[i]) continue;
        const CZlLayer* layer = base->ckGetCZlPicInfo()->ckGetLayer(i + 1);
        QString name = layer ? QString::fromUtf16(layer->m_szName) : QString();
        if (name.isEmpty()) name = QString::asprintf("T-VaneLayer_%03d", i + 1);
        sxf::LayerRec rec{};
        rec.lflag = (layer && (layer->m_byStatus & CZlLayer::ST_HIDDEN)) ? 0 : 1;
        sxffeat::noteReplaced(name);
        int code = -1;
        // Only a name clash is tried again, with a number added: "A", then "A_1", and so on up to
        // "A_255". Any other error, or a clash at the last try, ends the writing.
        for (int k = 0; k <= 255; ++k) {
            const QString tried = k ? name + QString::asprintf("_%d", k) : name;
            if (!toField(tried, rec.name, sizeof rec.name)) return 0;
            code = SXF_WriteTable(kSxfTabLayer, &rec);
            if (code >= 0) break;
            QString t1, t2;
            int err = 0;
            SXF_PopMsg(t1, &err, t2);
            if (err != sxf::ErrSameName || k == 255) {
                CZlBase::ckSXFErrMsg(0, t1, err == 0 ? -1 : err, t2);
                return 0;
            }
        }
        // From here on the slot holds the file's code instead of the mark. A second run without
        // clearing and marking anew would take the codes for marks.
        tab[i] = UINT(code);
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFColor() {
    CKSXFCvTab& tab = thisDbBase()->m_aSXFColorCv;
    int refs[7];
    sxftab::referenceColours(refs);
    for (int i = 0; i < tab.GetSize(); ++i) {
        if (!tab[i]) continue;
        const int n = i + 1;
        int code;
        const char* preName = nullptr;
        if (n <= 8) preName = sxftab::kWriteColourNames[n - 1];
        // A colour above 8 that is one of the reference colours goes out by name. If two
        // references fell on the same number, the first name is used.
        for (int k = 0; !preName && k < 7; ++k)
            if (refs[k] == n) preName = sxftab::kPreColourNames[8 + k];
        if (preName) {
            sxf::PreColourRec rec{};
            std::strcpy(rec.name, preName);
            code = SXF_WriteTable(kSxfTabPreColor, &rec);
        } else {
            const COLORREF rgb = n <= int(CKUi::sm_rgbs.size()) ? CKUi::sm_rgbs[size_t(n - 1)] : 0;
            sxf::UserColourRec rec{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
            code = SXF_WriteTable(kSxfTabUserColor, &rec);
        }
        if (code < 0) return sxftab::libraryFailure(0);
        tab[i] = UINT(code);
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFLineType() {
    CKSXFCvTab& tab = thisDbBase()->m_aSXFLTypeCv;
    int solidCode = -1;
    for (int i = 0; i < tab.GetSize(); ++i) {
        if (!tab[i]) continue;
        const int n = i + 1;
        const tagZlLTypeData& lt = CKLType::sm_LTtables[std::clamp(n, 1, 16) - 1];
        int code;
        // One "continuous" record serves line type 1 and each pattern of a single value: the first
        // of them writes it, and the later ones reuse solidCode.
        if (n == 1 || lt.count == 1) {
            if (solidCode < 0) {
                sxf::PreLineTypeRec rec{};
                std::strcpy(rec.name, "continuous");
                solidCode = SXF_WriteTable(kSxfTabPreLType, &rec);
                if (solidCode < 0) return sxftab::libraryFailure(0);
            }
            code = solidCode;
        } else {
            sxf::UserLineTypeRec rec{};
            // Types 2 to 8 have names of their own. The rest are numbered from 0, so type 9 ends
            // in 00 and type 16 in 07.
            const std::string name = n <= 8 ? std::string("T-Vane_LT_") + sxftab::kWriteLTypeNames[n - 2]
                                            : "T-Vane_LT_UserType" + QString::asprintf("%02d", n - 9).toStdString();
            std::strncpy(rec.name, name.c_str(), sizeof rec.name - 1);
            // The record holds eight pitches: a longer pattern is cut to its first eight.
            rec.segment = std::min(sxftab::segmentCount(lt), sxf::kMaxPitches);
            // Lengths are written without their sign, which is also how userLineTypeOf compares
            // them when a file is read.
            for (int k = 0; k < rec.segment; ++k) rec.pitch[k] = std::fabs(lt.dash[k]);
            code = SXF_WriteTable(kSxfTabUserLType, &rec);
            if (code < 0) return sxftab::libraryFailure(0);
        }
        tab[i] = UINT(code);
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFLineWidth() {
    CZlBase* base = thisDbBase();
    CKSXFCvTab& tab = base->m_aSXFWidthCv;
    std::vector<std::pair<double, int>> written; // resulting width, its code
    for (int i = 0; i < tab.GetSize() && i < 8; ++i) {
        if (!tab[i]) continue;
        const double w = sxftab::writingWidth(base->ckGetCZlEnv()->kGetEnvPlotPenWd(i));
        // Pens that round up to the same width share one record: 0.2 and 0.25 both give 0.25,
        // which is written once.
        int code = -1;
        for (const auto& [ww, c] : written)
            if (ww == w) code = c;
        if (code < 0) {
            sxf::WidthRec rec{w};
            code = SXF_WriteTable(kSxfTabWidth, &rec);
            if (code < 0) return sxftab::libraryFailure(0);
            written.emplace_back(w, code);
        }
        tab[i] = UINT(code);
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFStrFont() {
    CZlBase* base = thisDbBase();
    CKSXFCvTab& tab = base->m_aSXFFontCv;
    const CZlFont& fonts = base->theZlFont();
    for (int i = 0; i < tab.GetSize(); ++i) {
        if (!tab[i]) continue;
        // A slot past the end of the font list is written with the name of font 0, so that it
        // still receives a code.
        const int index = i < fonts.ckGetAllFontCn() ? i : 0;
        sxf::FontRec rec{};
        sxffeat::noteReplaced(fonts.ckGetFontName(index));
        if (!toField(fonts.ckGetFontName(index), rec.name, sizeof rec.name)) return 0;
        const int code = SXF_WriteTable(kSxfTabFont, &rec);
        if (code < 0) return sxftab::libraryFailure(0);
        tab[i] = UINT(code);
    }
    return 1;
}

// ---- clearing ----

void CZlBase::ckClearSXFCvTab(int) {
    // These tables serve both directions: reading fills them with drawing numbers by file code,
    // writing with marks and then file codes. Contents left from one would be misread by the
    // other, so they must be emptied in between.
    m_aSXFLayerCv.RemoveAll();
    m_aSXFColorCv.RemoveAll();
    m_aSXFLTypeCv.RemoveAll();
    m_aSXFWidthCv.RemoveAll();
    m_aSXFFontCv.RemoveAll();
    // Each value frees what it owns (a code array or a composite curve with its record).
    m_mapSXFCurve.clear();
    m_mapSXFSFig.clear();
}
