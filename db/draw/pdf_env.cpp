/*
 * Builds one PDF page in memory as content-stream text and hands it to PoDoFo only when the
 * document is saved. Initialize sets the origin, scale and page that the drawing calls use to turn
 * drawing millimetres into points. SetAttr then opens a piece of content for a layer, the Add
 * calls append operators to it through out(), and SetLayer wraps the finished piece in that
 * layer's optional-content marks. SavePDF joins the pieces in order and adds the group list and
 * document information. Layer names must be in place before drawing and the last layer closed
 * before saving, because SavePDF does not close it.
 */
#include "db/draw/pdf_env.h"

#include "db/draw/ltype.h"
#include "db/text/font.h"
#include "db/text/font_subst.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "res/zil_res.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <podofo/podofo.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <sstream>

namespace {

constexpr double kPtPerMM = 72.0 / 25.4;
// Images larger than this many pixels are not embedded.
constexpr qint64 kMaxImagePixels = qint64(1) << 28;

// Appends v with at most three decimals and one blank, so operands can be chained without
// separators: 12.5 gives "12.5 " and 3.0 gives "3 ". A NaN or infinity is written as 0, since PDF
// has no notation for either and one bad operand would spoil the content that follows.
void num(std::string& s, double v) {
    if (!std::isfinite(v)) v = 0.0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    // trailing zeros and a trailing point go
    char* e = r.ptr;
    char* dot = std::find(buf, e, '.');
    if (dot != e) {
        while (e > dot && (e[-1] == '0')) --e;
        if (e == dot + 1 || e[-1] == '.') --e;
    }
    // A small negative such as -0.0004 rounds to "-0.000" and is trimmed to "-0"; it goes out as a
    // plain 0.
    if (e - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        s += '0';
    } else {
        s.append(buf, size_t(e - buf));
    }
    s += ' ';
}

// A text string of the document: plain bytes for ASCII, UTF-16 for anything else.
PoDoFo::PdfString pdfText(const QString& s) {
    // Control characters also send the string down the Unicode path, not just characters above
    // 0x7F.
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() >= 0x80 || c.unicode() < 0x20) ascii = false;
    if (ascii) return PoDoFo::PdfString(s.toLatin1().toStdString());
    const QByteArray b = s.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(b.constData()));
}

} // namespace

// Keeps the PoDoFo types out of the header. The page, font and group pointers belong to doc and
// are valid only as long as it is. Fonts are keyed by family and style, for example "Arial|B-" for
// bold upright, and groups is indexed by the id of the entries in m_groups.
struct CABCPdfEnv::Impl {
    PoDoFo::PdfMemDocument doc;
    PoDoFo::PdfPage* page = nullptr;
    std::map<QString, PoDoFo::PdfFont*> fonts;
    std::map<QString, QString> families; // face -> installed family
    std::vector<PoDoFo::PdfObject*> groups;
    int images = 0;
};

// A failure here leaves m_p empty instead of throwing. Initialize then returns 0, and the drawing
// calls test the pointer before they use the document.
CABCPdfEnv::CABCPdfEnv() {
    try {
        m_p = std::make_unique<Impl>();
    } catch (...) {
        m_p.reset();
    }
}

CABCPdfEnv::~CABCPdfEnv() {
    for (const QString& f : m_tempFiles) QFile::remove(f);
}

// The number is part of the name, so two layers both called "Wall" stay apart as "3 Wall" and "4
// Wall". IsExistLayer and SetLayerHide find groups by this string.
QString CABCPdfEnv::LayerPdfName(int layer) const {
    QString name = QString::number(layer);
    if (layer >= 1 && layer <= m_saLayerName.size() && !m_saLayerName.at(layer - 1).isEmpty())
        name += QLatin1Char(' ') + m_saLayerName.at(layer - 1);
    return name;
}

// Without a settings file and a style folder nothing is read and the members keep their initial
// values. These differ from the defaults given below for missing keys: layers, for instance, stay
// off instead of on.
void CABCPdfEnv::readSettings() {
    QString file = m_strParamFile;
    if (file.isEmpty()) {
        const QString dir = _ZilGetStylePathFromReg();
        if (dir.isEmpty()) return;
        file = dir + QStringLiteral("/PdfParam.ini");
    }
    const QString sec = QStringLiteral("PDFCVPRM");
    auto text = [&](const char* key, const char* def) {
        return plat::iniReadString(file, sec, QString::fromLatin1(key), QString::fromLatin1(def)).left(256);
    };
    // Text that is not a whole number counts as 0, which switches an option off even where its
    // default is 1.
    auto integer = [&](const char* key, const char* def) { return text(key, def).trimmed().toInt(); };
    m_bStroke2Poly = integer("STROKE2POLY", "1");
    if (!m_bStroke2Poly) m_strStroke2TTF = text("STROKE2TTF", "1");
    m_bLayer = integer("LAYER", "1");
    m_bLineWidth = integer("LWIDTH", "0");
    m_bMonochrome = integer("MONOCHROME", "0");
    m_iColFill = integer("FILLCOLOR", "0");
    m_iColHatch = integer("HATCHCOLOR", "0");
    m_strTitle = text("TITLE", "");
    m_strAuthor = text("AUTHOR", "");
    m_strSubject = text("SUBJECT", "");
    m_strKeyword = text("KEYWORD", "");
    // The ratio multiplies dash lengths, so zero, negative or unreadable values fall back to 1.5;
    // a zero would give an array of zero-length dashes.
    bool ok = false;
    const double r = text("LTYPERATIO", "1.5").trimmed().toDouble(&ok);
    m_dLTypeRatio = (ok && std::isfinite(r) && r > 0.0) ? r : 1.5;
}

int CABCPdfEnv::GetStroke2TTFFace() const {
    return !m_bStroke2Poly && !kResolveFontFace(m_strStroke2TTF).isEmpty() ? 1 : 0;
}

// Returns 0 for a zero, negative or non-finite scale, because GetX and GetY divide by it. The page
// is made once: a later call changes the origin and scale but keeps the first page and its size.
int CABCPdfEnv::Initialize(const tagDVT2D& org, double scale, const tagDVT2D& paper, const CKDReg2D& region) {
    if (!m_p || !(scale > 0.0) || !std::isfinite(scale)) return 0;
    m_vtOrg = org;
    m_dScale = scale;
    m_vtPaper = paper;
    readSettings();
    // The length in the drawing that comes to 0.2 mm on paper; at scale 50 it is 10 drawing
    // millimetres.
    m_dPaintPitch = scale * 0.2;
    try {
        if (!m_p->page)
            m_p->page = m_p->doc.CreatePage(PoDoFo::PdfRect(0, 0, paper.x * kPtPerMM, paper.y * kPtPerMM));
    } catch (...) {
        return 0;
    }
    // GetX and GetY need the origin and scale stored above. The result is in paper millimetres and
    // covers both the region and the sheet with a 100 mm margin: a region inside a 420 by 297
    // sheet gives -100 to 520 across and -100 to 397 up.
    m_rcDraw = CKDReg2D(std::min(GetX(region.vmin.x), 0.0) - 100.0, std::min(GetY(region.vmin.y), 0.0) - 100.0,
                        std::max(GetX(region.vmax.x), paper.x) + 100.0, std::max(GetY(region.vmax.y), paper.y) + 100.0);
    return m_p->page ? 1 : 0;
}

// Scales the table's dash lengths to the wanted pitch and drops their signs. An unknown line type
// is treated as type 0, and a table with fewer than two entries or no pitch gives a solid line.
// With SetAttr's pitch in points and a ratio of 1.5, a 2 mm dash becomes 3 mm, written as 8.50394.
std::string CABCPdfEnv::DashText(int ltype, double pitch, double ratio) {
    if (ltype < 0 || ltype >= CKLType::kCount) ltype = 0;
    const tagZlLTypeData& t = CKLType::sm_LTtables[ltype];
    int n = t.count;
    if (n <= 1 || !(t.pitch > 0.0)) return "[] 0 d";
    // PDF repeats the array cyclically, so an end entry equal to the first would put that length
    // twice in a row where the pattern restarts. Two equal entries shrink to one, which PDF reads
    // as a dash and a gap of the same length.
    if (t.dash[n - 1] == t.dash[0]) --n;
    std::string s = "[";
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", std::fabs(t.dash[i] / t.pitch) * pitch * ratio);
        s += buf;
    }
    return s + "] 0 d";
}

// A new piece is made only when something is about to be written, so asking for one leaves no
// empty piece behind. The returned reference holds until a later call here adds another piece and
// the vector may move.
std::string& CABCPdfEnv::out() {
    if (m_bNewStream || m_streams.empty()) {
        m_streams.emplace_back();
        m_bNewStream = false;
    }
    return m_streams.back();
}

// Call this before drawing on a layer: it closes the previous layer's piece, opens the new one and
// writes colour, dash and width. Anything drawn between a SetLayer that closed a piece and the
// next SetAttr lies outside all layer marks and stays visible whichever layers are switched off.
int CABCPdfEnv::SetAttr(COLORREF colour, int ltype, int layer, double width) {
    if (!m_p || !m_p->page) return 0;
    if (m_iCurLayer == -1) {
        m_iCurLayer = layer;
    } else if (m_iCurLayer != layer) {
        // The old piece must be closed while m_iCurLayer still names its layer, or it would land
        // in the new layer's group. In markup mode this call does nothing and the piece stays open
        // across layer changes.
        SetLayer(0);
        m_iCurLayer = layer;
    }
    // Records the index the next piece will get: with three pieces present it becomes 3, and the
    // out() below creates that piece.
    if (m_iContentCnt == -1) {
        m_iContentCnt = int(m_streams.size());
        m_bNewStream = true;
    }
    // White is written as black, since it would not show on a white page. COLORREF holds red in
    // its lowest byte, so 0x0000FF is pure red.
    if ((colour & 0xFFFFFF) == 0xFFFFFF) colour = 0;
    const double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0, b = ((colour >> 16) & 0xFF) / 255.0;
    std::string& s = out();
    num(s, r);
    num(s, g);
    num(s, b);
    s += "RG ";
    num(s, r);
    num(s, g);
    num(s, b);
    s += "rg ";
    // Dash lengths in paper millimetres, in points on the page.
    const double pitch = (ltype >= 0 && ltype < CKLType::kCount) ? CKLType::sm_LTtables[ltype].pitch : 0.0;
    std::string dash = DashText(ltype, pitch * kPtPerMM, m_dLTypeRatio);
    s += dash;
    s += ' ';
    // The width is in paper millimetres and is not divided by the drawing scale. Invalid or
    // negative widths become 0, which PDF draws as the thinnest line the device can make.
    num(s, (std::isfinite(width) && width > 0.0 ? width : 0.0) * kPtPerMM);
    s += "w\n";
    return 1;
}

void CABCPdfEnv::SetSolid() { out() += "[] 0 d\n"; }

int CABCPdfEnv::IsExistLayer(int layer) const {
    if (layer < 1 || layer > m_saLayerName.size()) return 0;
    const QString name = LayerPdfName(layer);
    for (const Group& g : m_groups)
        if (g.name == name) return 1;
    return 0;
}

// Wraps the pieces from m_iContentCnt to the last one in marked content and makes the layer's
// group on its first visit, even when no piece is open. With layers switched off it succeeds
// without touching anything, so the content runs on in one piece.
int CABCPdfEnv::SetLayer(int markup) {
    if (!m_bLayer) return 1;
    // After SetMarkupLayer, calls with 0 leave the piece open, so markups drawn with several layer
    // numbers gather in one piece. The call with 1 closes it as layer 256 and ends the mode. That
    // needs 256 entries in m_saLayerName; with fewer the range test below returns 0.
    if (m_bMarkup) {
        if (!markup) return 1;
        m_iCurLayer = 256;
        m_bMarkup = 0;
    } else if (markup) {
        m_iCurLayer = 256;
    }
    const int layer = m_iCurLayer;
    if (layer < 1 || layer > m_saLayerName.size() || !m_p || !m_p->page) return 0;
    const bool exists = IsExistLayer(layer);
    const QString name = LayerPdfName(layer);
    // Derived from the number alone, so later visits to layer 7 refer to the same resource,
    // LayerContent7, without registering it again.
    const std::string res = "LayerContent" + std::to_string(layer);
    const int first = std::max(m_iContentCnt, 0);
    const int last = int(m_streams.size()) - 1;
    // The opening mark goes before the first piece and the closing mark after the last, so the
    // marks balance even if the layer spans several pieces. The next output must start a new
    // piece, or it would be written behind the closing mark of this one.
    if (m_iContentCnt >= 0 && first <= last) {
        m_streams[size_t(first)].insert(0, "/OC /" + res + " BDC\r\n");
        std::string& tail = m_streams[size_t(last)];
        if (tail.size() < 2 || tail.compare(tail.size() - 2, 2, "\r\n") != 0) tail += "\r\n";
        tail += "EMC\r\n";
        m_bNewStream = true;
    }
    if (!exists) {
        try {
            PoDoFo::PdfDictionary usage, pe, dict;
            pe.AddKey("Subtype", PoDoFo::PdfName("FG"));
            usage.AddKey("PageElement", pe);
            dict.AddKey("Type", PoDoFo::PdfName("OCG"));
            dict.AddKey("Intent", PoDoFo::PdfName("View"));
            dict.AddKey("Usage", usage);
            dict.AddKey("Name", pdfText(name));
            PoDoFo::PdfObject* obj = m_p->doc.GetObjects().CreateObject(dict);
            m_p->page->AddResource(PoDoFo::PdfName(res), obj->Reference(), PoDoFo::PdfName("Properties"));
            // The id is the position the object takes in m_p->groups on the next line, so the two
            // pushes must stay together and in this order.
            m_groups.push_back({name, int(m_p->groups.size()), false});
            m_p->groups.push_back(obj);
        } catch (...) {
            m_iContentCnt = -1;
            return 0;
        }
    }
    m_iContentCnt = -1;
    return 1;
}

// Works only on a layer that SetLayer has already closed at least once, since the group does not
// exist before; otherwise it returns 0. The flag reaches the document in SavePDF.
int CABCPdfEnv::SetLayerHide(int layer) {
    if (layer < 1 || layer > m_saLayerName.size()) return 0;
    const QString name = LayerPdfName(layer);
    int found = 0;
    for (Group& g : m_groups)
        if (g.name == name) {
            g.hidden = true;
            found = 1;
        }
    return found;
}

// Mode 1 covers what was drawn earlier with white. The q and Q around it restore the colour and
// dash set by SetAttr, so the next entity is not drawn white.
void CABCPdfEnv::emitPath(const std::string& path, int mode) {
    std::string& s = out();
    if (mode == 1) s += "q 1 1 1 rg 1 1 1 RG [] 0 d\n";
    s += path;
    s += mode > 0 ? "f\n" : "S\n";
    if (mode == 1) s += "Q\n";
}

int CABCPdfEnv::AddLine(const tagDVT2D& p1, const tagDVT2D& p2) {
    if (!m_p || !m_p->page) return 0;
    std::string& s = out();
    num(s, GetX(p1.x) * kPtPerMM);
    num(s, GetY(p1.y) * kPtPerMM);
    s += "m ";
    num(s, GetX(p2.x) * kPtPerMM);
    num(s, GetY(p2.y) * kPtPerMM);
    s += "l S\n";
    return 1;
}

// An arc of page points from a1 to a2 (degrees, counter-clockwise) as Bezier pieces of at
// most 90 degrees.
void CABCPdfEnv::arcPath(std::string& s, double cx, double cy, double r, double a1, double a2, bool move) {
    // The small tolerance keeps a sweep of 90.00000001 degrees as one piece instead of two; a full
    // circle takes four. A zero sweep still gives one piece.
    const int pieces = std::max(1, int(std::ceil((a2 - a1) / 90.0 - 1e-9)));
    const double step = (a2 - a1) / pieces * M_PI / 180.0;
    // The distance of the control points along the tangents, as a share of the radius, that makes
    // a cubic follow the arc: about 0.5523 for 90 degrees.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    double a = a1 * M_PI / 180.0;
    if (move) {
        num(s, cx + r * std::cos(a));
        num(s, cy + r * std::sin(a));
        s += "m ";
    }
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const double c0 = std::cos(a), s0 = std::sin(a), c1 = std::cos(b), s1 = std::sin(b);
        num(s, cx + r * (c0 - k * s0));
        num(s, cy + r * (s0 + k * c0));
        num(s, cx + r * (c1 + k * s1));
        num(s, cy + r * (s1 - k * c1));
        num(s, cx + r * c1);
        num(s, cy + r * s1);
        s += "c\n";
        a = b;
    }
}

// The two points only give the directions of the ends as seen from the centre; the distance comes
// from r. Equal directions give an arc of no length, not a circle.
int CABCPdfEnv::AddArc(const tagDVT2D& c, double r, const tagDVT2D& p1, const tagDVT2D& p2) {
    if (!m_p || !m_p->page || !(r > 0.0)) return 0;
    const double a1 = std::atan2(p1.y - c.y, p1.x - c.x) * 180.0 / M_PI;
    double a2 = std::atan2(p2.y - c.y, p2.x - c.x) * 180.0 / M_PI;
    // Keeps the sweep counter-clockwise across the 180 degree seam of atan2: from 170 to -170 the
    // end becomes 190, a sweep of 20 degrees.
    if (a1 > a2) a2 += 360.0;
    std::string path;
    arcPath(path, GetX(c.x) * kPtPerMM, GetY(c.y) * kPtPerMM, r / m_dScale * kPtPerMM, a1, a2, true);
    emitPath(path, 0);
    return 1;
}

int CABCPdfEnv::AddCirc(const tagDVT2D& c, double r, int mode) {
    if (!m_p || !m_p->page || !(r > 0.0)) return 0;
    std::string path;
    arcPath(path, GetX(c.x) * kPtPerMM, GetY(c.y) * kPtPerMM, r / m_dScale * kPtPerMM, 0.0, 360.0, true);
    path += "h ";
    emitPath(path, mode);
    return 1;
}

// Mode 0 leaves the path open, so a closed outline needs its first point repeated at the end.
// Filled modes close it here.
int CABCPdfEnv::AddPoly(int n, const tagDVT2D* pts, int mode) {
    if (!m_p || !m_p->page || n < 2 || !pts) return 0;
    std::string path;
    path.reserve(size_t(n) * 24);
    for (int i = 0; i < n; ++i) {
        num(path, GetX(pts[i].x) * kPtPerMM);
        num(path, GetY(pts[i].y) * kPtPerMM);
        path += i ? "l " : "m ";
    }
    if (mode > 0) path += "h ";
    emitPath(path, mode);
    return 1;
}

// Tries the Japanese, Korean, simplified and traditional Chinese code pages in that order and
// takes the first that holds the text's first character; later characters have no say. Hangul is
// not in 932, so a text starting with it goes to Korean, while kanji found in 932 keep the given
// face. Empty text, or text no page holds, also keeps the given face as Japanese.
void CABCPdfEnv::ChooseFont(const QString& text, const QString& face, QString& outFace, QString& outLang) {
    QString name = face;
    // Character 64 is "@", the Windows prefix for the vertical variant of a face; it is not part
    // of the family name.
    if (name.startsWith(QChar(64))) name.remove(0, 1);
    // A Mincho face has serifs, so its replacements are the serif faces Batang, SimSun and MingLiU
    // instead of the sans-serif ones.
    const bool mincho = name.contains(QStringLiteral("明朝"));
    auto survives = [&](int cp) {
        if (cp != 932 && !plat::isCodePageAvailable(cp)) return false;
        const QString back = plat::toUnicode(plat::fromUnicode(text, cp), cp);
        return !back.isEmpty() && !text.isEmpty() && back.at(0) == text.at(0);
    };
    if (survives(932)) {
        outLang = QStringLiteral("Japanese");
        outFace = name;
    } else if (survives(949)) {
        outLang = QStringLiteral("Korean");
        outFace = mincho ? QStringLiteral("Batang") : QStringLiteral("Malgun Gothic");
    } else if (survives(936)) {
        outLang = QStringLiteral("ChineseS");
        outFace = mincho ? QStringLiteral("SimSun") : QStringLiteral("SimHei");
    } else if (survives(950)) {
        outLang = QStringLiteral("ChineseT");
        outFace = mincho ? QStringLiteral("MingLiU") : QStringLiteral("Microsoft JhengHei");
    } else {
        outLang = QStringLiteral("Japanese");
        outFace = name;
    }
}

int CABCPdfEnv::AddText(const tagDVT2D& pos, const QString& text, const _CZlFont& font, const QString& fontName) {
    return AddTextRun(pos, text, {}, font, fontName);
}

// Picks the face, loads its font on first use, encodes the text as glyph codes and writes one text
// object. Position, height and advances are in drawing millimetres and are divided by the scale.
int CABCPdfEnv::AddTextRun(const tagDVT2D& pos, const QString& text, const std::vector<double>& advances,
                           const _CZlFont& font, const QString& fontName) {
    if (text.isEmpty() || fontName.isEmpty() || !m_p || !m_p->page) return 0;
    QString face, lang;
    ChooseFont(text, fontName, face, lang);
    m_strLastFont = face;
    m_strLastLang = lang;
    // The result of the font search is remembered per face, including a failed one, where the face
    // name itself is passed on.
    auto known = m_p->families.find(face);
    if (known == m_p->families.end()) {
        QString resolved = kResolveFontFace(face);
        known = m_p->families.emplace(face, resolved.isEmpty() ? face : resolved).first;
    }
    const QString family = known->second;
    const bool bold = font.ckIsBoldText(), italic = font.ckIsItalicText();
    const QString key = family + QLatin1Char('|') + QChar(bold ? u'B' : u'-') + QChar(italic ? u'I' : u'-');
    try {
        // One subset font serves all texts of the same family and style, and it is registered as a
        // page resource when it is created.
        PoDoFo::PdfFont*& f = m_p->fonts[key];
        if (!f) {
            f = m_p->doc.CreateFontSubset(family.toUtf8().constData(), bold, italic, false,
                                          PoDoFo::PdfEncodingFactory::GlobalIdentityEncodingInstance());
            if (!f) {
                m_p->fonts.erase(key);
                return 0;
            }
            m_p->page->AddResource(f->GetIdentifier(), f->GetObject()->Reference(), PoDoFo::PdfName("Font"));
        }
        // PoDoFo takes UTF-16 big-endian, so the bytes of each unit are swapped: 0x3042 is stored
        // as 0x4230. This relies on a little-endian machine.
        const std::u16string u16 = text.toStdU16String();
        std::vector<PoDoFo::pdf_utf16be> be(u16.size() + 1, 0);
        for (size_t i = 0; i < u16.size(); ++i)
            be[i] = PoDoFo::pdf_utf16be(((u16[i] & 0xFF) << 8) | (u16[i] >> 8));
        PoDoFo::PdfString str(be.data(), PoDoFo::pdf_long(u16.size()));
        // A subset font embeds only the glyphs registered here; without this call the characters
        // would be missing from the saved file.
        f->AddUsedSubsettingGlyphs(str, PoDoFo::pdf_long(u16.size()));
        const PoDoFo::PdfRefCountedBuffer enc = f->GetEncoding()->ConvertToEncoding(str, f);
        static const char hex[] = "0123456789ABCDEF";
        std::string& s = out();
        // A height of 250 at scale 50 is 5 mm on paper, or 14.173 points.
        const double size = font.m_dHeight / m_dScale * kPtPerMM;
        // A run is marked with its text as such: viewers search and copy it whole, whatever
        // gaps the layout leaves between its characters.
        const bool run = !advances.empty() && advances.size() + 1 == u16.size() && size > 0.0 &&
                         size_t(enc.GetSize()) == 2 * u16.size();
        // The run form needs one advance fewer than there are UTF-16 units and exactly two encoded
        // bytes per unit, because the loop below cuts the encoded string into pairs. Otherwise the
        // text goes out as one string with the font's character pitch.
        if (run) {
            s += "/Span <</ActualText <FEFF";
            for (char16_t ch : u16) {
                for (int shift : {12, 8, 4, 0}) s += hex[(ch >> shift) & 15];
            }
            s += ">>> BDC ";
        }
        s += "BT /";
        s += f->GetIdentifier().GetName();
        s += ' ';
        num(s, size);
        s += "Tf ";
        // A run places its characters by its advances: no spacing of its own.
        num(s, run ? 0.0 : font.m_dCharPitch / m_dScale * kPtPerMM);
        s += "Tc ";
        // Only the direction of m_vtDir counts, not its length, so it need not be normalised.
        const double ang = std::atan2(font.m_vtDir.y, font.m_vtDir.x);
        const double c = std::cos(ang), sn = std::sin(ang);
        num(s, c);
        num(s, sn);
        num(s, -sn);
        num(s, c);
        // The position is the text's top left: the baseline lies the face's ascent below it.
        double ascent = f->GetFontMetrics() ? f->GetFontMetrics()->GetPdfAscent() / 1000.0 : 0.88;
        if (!(ascent > 0.0 && ascent < 2.0)) ascent = 0.88;
        // At size 10 and ascent 0.88 horizontal text moves down 8.8 points; text running upwards
        // at 90 degrees moves 8.8 points to the right instead.
        num(s, GetX(pos.x) * kPtPerMM + size * ascent * sn);
        num(s, GetY(pos.y) * kPtPerMM - size * ascent * c);
        const char* d = enc.GetBuffer();
        if (run) {
            // Each character's own glyph, then the shift (thousandths of the size, against the
            // writing direction) that moves the pen from the glyph's width to the advance.
            const PoDoFo::PdfFontMetrics* metrics = f->GetFontMetrics();
            s += "Tm [";
            for (size_t i = 0; i < u16.size(); ++i) {
                s += '<';
                for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
                    s += hex[(BYTE(d[k]) >> 4) & 15];
                    s += hex[BYTE(d[k]) & 15];
                }
                s += '>';
                // The last character has no advance, so the loop ends before it would index past
                // the vector.
                if (i + 1 == u16.size()) break;
                const int glyph = (BYTE(d[2 * i]) << 8) | BYTE(d[2 * i + 1]);
                double width = metrics ? metrics->GetGlyphWidth(glyph) : 500.0;
                if (!std::isfinite(width) || width < 0.0) width = 500.0;
                const double want = advances[i] / m_dScale * kPtPerMM;
                // TJ subtracts this number from the pen position. With a glyph width of 1000 at
                // size 10 and a wanted advance of 12 points, the shift is 1000 - 1200 = -200,
                // which moves the pen 2 points further.
                const double shift = width - want * 1000.0 / size;
                if (std::isfinite(shift) && std::fabs(shift) > 1e-3) {
                    s += ' ';
                    num(s, shift);
                }
            }
            s += "] TJ ET EMC\n";
        } else {
            s += "Tm <";
            for (size_t i = 0; i < size_t(enc.GetSize()); ++i) {
                s += hex[(BYTE(d[i]) >> 4) & 15];
                s += hex[BYTE(d[i]) & 15];
            }
            s += "> Tj ET\n";
        }
    } catch (...) {
        return 0;
    }
    return 1;
}

int CABCPdfEnv::AddImage(const QString& path, const tagDVT2D& centre, double angleDeg, double width, double height) {
    if (path.isEmpty() || !m_p || !m_p->page) return 0;
    const QFileInfo fi(path);
    if (!fi.isFile()) return 0;
    // m_rcDraw is borrowed below for the image's rectangle on paper and put back at the end. The
    // returns before that happen while it is still unchanged.
    const CKDReg2D saved = m_rcDraw;
    QImageReader reader(path);
    // Where the reader can tell the size in advance, an oversized image is refused before its
    // pixels are decoded into memory.
    const QSize sz = reader.size();
    if (sz.isValid() && qint64(sz.width()) * sz.height() > kMaxImagePixels) return 0;
    QImage img = reader.read();
    if (img.isNull()) return 0;
    img = img.convertToFormat(QImage::Format_RGB888);
    m_rcDraw = CKDReg2D(GetX(centre.x - width / 2), GetY(centre.y - height / 2), GetX(centre.x + width / 2),
                        GetY(centre.y + height / 2));
    int ok = 1;
    try {
        // QImage pads its rows to multiples of four bytes, while the PDF image needs them packed.
        // A row 5 pixels wide fills 16 bytes, of which only 15 are copied.
        std::string data;
        data.reserve(size_t(img.width()) * size_t(img.height()) * 3);
        for (int y = 0; y < img.height(); ++y)
            data.append(reinterpret_cast<const char*>(img.constScanLine(y)), size_t(img.width()) * 3);
        PoDoFo::PdfImage image(&m_p->doc);
        image.SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceRGB);
        PoDoFo::PdfMemoryInputStream in(data.data(), PoDoFo::pdf_long(data.size()));
        image.SetImageData(unsigned(img.width()), unsigned(img.height()), 8, &in);
        m_p->page->AddResource(image.GetIdentifier(), image.GetObject()->Reference(), PoDoFo::PdfName("XObject"));
        const double w = (m_rcDraw.vmax.x - m_rcDraw.vmin.x) * kPtPerMM;
        const double h = (m_rcDraw.vmax.y - m_rcDraw.vmin.y) * kPtPerMM;
        const double cx = GetX(centre.x) * kPtPerMM, cy = GetY(centre.y) * kPtPerMM;
        const double a = angleDeg * M_PI / 180.0, c = std::cos(a), sn = std::sin(a);
        std::string& s = out();
        s += "q ";
        // An image in PDF fills the unit square. This matrix stretches it to w by h, turns it
        // about its centre, and gives as the last two values where the lower left corner ends up:
        // at angle 0, cx - w/2 and cy - h/2.
        num(s, w * c);
        num(s, w * sn);
        num(s, -h * sn);
        num(s, h * c);
        num(s, cx - w / 2 * c + h / 2 * sn);
        num(s, cy - w / 2 * sn - h / 2 * c);
        s += "cm /";
        s += image.GetIdentifier().GetName();
        s += " Do Q\n";
    } catch (...) {
        ok = 0;
    }
    m_rcDraw = saved;
    return ok;
}

// A time that cannot be converted, or a year before 1900, is replaced by the epoch in local time.
// The text carries no zone.
std::string CABCPdfEnv::PdfDate(long long t) {
    std::time_t tt = std::time_t(t);
    std::tm tmv{};
    if (!localtime_r(&tt, &tmv) || tmv.tm_year + 1900 < 1900) {
        tt = 0;
        localtime_r(&tt, &tmv);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
                  tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    return buf;
}

// Changes the file only in the last step, after the whole document has been built. Content drawn
// afterwards is not in it; another call builds a new content stream and points the page at that
// one.
int CABCPdfEnv::SavePDF(const QString& path) {
    if (!m_p || !m_p->page || path.isEmpty()) return 0;
    try {
        PoDoFo::PdfMemDocument& doc = m_p->doc;
        PoDoFo::PdfPage* page = m_p->page;
        // The page's content: the streams in order, written as one content stream (a page's
        // streams are one content anyway, and one object per layer visit would make a drawing
        // whose layers alternate a file of countless objects).
        size_t total = 0;
        for (const std::string& s : m_streams) total += s.size();
        std::string content;
        content.reserve(total);
        for (const std::string& s : m_streams) content += s;
        PoDoFo::PdfObject* obj = doc.GetObjects().CreateObject();
        obj->GetStream()->Set(content.data(), PoDoFo::pdf_long(content.size()));
        page->GetObject()->GetDictionary().AddKey("Contents", obj->Reference());
        // Optional content: every group in order, the hidden ones off.
        if (!m_p->groups.empty()) {
            // The order shown in the viewer is the order in which the layers were first closed.
            // Hidden groups stay in the full list as well, so a reader can switch them on.
            PoDoFo::PdfArray ocgs, off;
            for (size_t i = 0; i < m_groups.size(); ++i) {
                ocgs.push_back(m_p->groups[size_t(m_groups[i].id)]->Reference());
                if (m_groups[i].hidden) off.push_back(m_p->groups[size_t(m_groups[i].id)]->Reference());
            }
            PoDoFo::PdfDictionary d, props;
            d.AddKey("Order", ocgs);
            if (!off.empty()) d.AddKey("OFF", off);
            props.AddKey("OCGs", ocgs);
            props.AddKey("D", d);
            doc.GetCatalog()->GetDictionary().AddKey("OCProperties", props);
        }
        const auto utf8 = pdfText;
        PoDoFo::PdfInfo* info = doc.GetInfo();
        info->SetTitle(utf8(m_strTitle));
        info->SetAuthor(utf8(m_strAuthor));
        info->SetSubject(utf8(m_strSubject));
        info->SetKeywords(utf8(m_strKeyword));
        info->SetCreator(utf8(QStringLiteral("T-Vane Celest")));
        info->SetProducer(utf8(_ZilGetAppName()));
        const std::string date = PdfDate(std::time(nullptr));
        info->GetObject()->GetDictionary().AddKey("CreationDate", PoDoFo::PdfString(date));
        info->GetObject()->GetDictionary().AddKey("ModDate", PoDoFo::PdfString(date));
        // The document is written to memory first, so an exception from PoDoFo leaves the target
        // path untouched.
        std::ostringstream os;
        {
            PoDoFo::PdfOutputDevice dev(&os);
            doc.Write(&dev);
            dev.Flush();
        }
        const std::string written = os.str();
        // The byte array refers to the string without copying it, so written must outlive the call
        // that saves the file.
        const QByteArray bytes = QByteArray::fromRawData(written.data(), qsizetype(written.size()));
        return plat::writeFileAtomic(path, bytes) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
