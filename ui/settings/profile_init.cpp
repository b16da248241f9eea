/*
 * Reads and writes the drawing's initial values (pens, texts, dimensions, hatches and so on) as
 * sections of setting files, one file family per group of items. Each section is described once,
 * as a template over a visitor: InitReader fills the record from the file and InitWriter collects
 * the record for a single commit. visitFamily strings the sections of a family together, and
 * CkProfileInitValue wraps it with the name, existence and disk space checks. CqnInitValue puts
 * the file dialogs and messages on top, and ckLoadInitInfo loads a whole family 0 file into a
 * drawing.
 */
#include "ui/settings/profile_init.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/font_table.h"
#include "platform/codepage.h"
#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/ui_paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

using tvui::SectionRead;
using tvui::SettingWrite;

namespace {

// One file family: its current and older extension, both with the leading dot, its dialog title,
// and its filter as a "description|pattern|" pair. The pairs can be joined one after another; the
// dialog code adds the final "|" that ends the list.
struct Family {
    const char16_t* ext;
    const char16_t* oldExt;
    const char16_t* title;
    const char16_t* filter;
};

// The position in this table is the family number used by visitFamily, FileNameCheck and the
// dialogs, so rows may not be reordered or inserted without changing those too. Row 0 stands for
// all items, rows 1 to 11 for single groups; for example ".Te13" is family 4.
const Family kFamilies[CkProfileInitValue::kFamilyCount] = {
    {u".De13", u".De4", u"全項目初期値設定ﾌｧｲﾙ", u"全項目初期値設定ﾌｧｲﾙ(*.de13)|*.de13|"},
    {u".Ho13", u".Ho4", u"穴記号初期値設定ﾌｧｲﾙ", u"穴記号初期値設定ﾌｧｲﾙ(*.ho13)|*.ho13|"},
    {u".Il13", u".Il4", u"投影図初期値設定ﾌｧｲﾙ", u"投影図期値設定ﾌｧｲﾙ(*.il13)|*.il13|"},
    {u".Pl13", u".Pl4", u"部品表初期値設定ﾌｧｲﾙ", u"部品表初期値設定ﾌｧｲﾙ(*.pl13)|*.pl13|"},
    {u".Te13", u".Te4", u"文字初期値設定ﾌｧｲﾙ", u"文字初期値設定ﾌｧｲﾙ(*.te13)|*.te13|"},
    {u".Di13", u".Di4", u"寸法初期値設定ﾌｧｲﾙ", u"寸法初期値設定ﾌｧｲﾙ(*.di13)|*.di13|"},
    {u".Dt13", u".Dt4", u"寸法文字初期値設定ﾌｧｲﾙ", u"寸法文字初期値設定ﾌｧｲﾙ(*.dt13)|*.dt13|"},
    {u".Pt13", u".Pt4", u"ﾎﾟｲﾝﾀ初期値設定ﾌｧｲﾙ", u"ﾎﾟｲﾝﾀ初期値設定ﾌｧｲﾙ(*.pt13)|*.pt13|"},
    {u".Fl13", u".Fl4", u"ﾊｯﾁﾝｸﾞ初期値設定ﾌｧｲﾙ", u"ﾊｯﾁﾝｸﾞ初期値設定ﾌｧｲﾙ(*.fl13)|*.fl13|"},
    {u".Pn13", u".Pn4", u"点初期値設定ﾌｧｲﾙ", u"点初期値設定ﾌｧｲﾙ(*.pn13)|*.pn13|"},
    {u".Ol13", u".Ol4", u"OLE初期値設定ﾌｧｲﾙ", u"OLE初期値設定ﾌｧｲﾙ(*.ol13)|*.ol13|"},
    {u".Tr13", u".Tr4", u"幾何公差初期値設定ﾌｧｲﾙ", u"幾何公差初期値設定ﾌｧｲﾙ(*.tr13)|*.tr13|"},
};

// Copies a text into a zero-terminated field of max characters, never ending on the first
// half of a surrogate pair.
void copyCut(const QString& text, char16_t* field, int max) {
    // The field needs max + 1 units, because the terminator goes behind the copied text. With max
    // 4 and a text of "abc" plus a surrogate pair (5 units), n starts at 4, unit 3 is a high
    // surrogate, so n drops to 3 and the field holds "abc".
    qsizetype n = std::min<qsizetype>(text.size(), max);
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
    std::memcpy(field, text.utf16(), size_t(n) * sizeof(char16_t));
    field[n] = 0;
}

// The text of a zero-terminated field of size units (no terminator needed at the end).
QString fieldText(const char16_t* field, int size) {
    int n = 0;
    while (n < size && field[n]) ++n;
    return QString::fromUtf16(field, n);
}

// The stroke font counts under its name with or without ".tsf", in any case.
bool isStrokeFace(const QString& face) {
    return face.compare(u"dudavuda", Qt::CaseInsensitive) == 0 ||
           face.compare(u"dudavuda.tsf", Qt::CaseInsensitive) == 0;
}

// Shared by the reader and the writer: the font table and the width rule of the drawing.
class FontRules {
public:
    explicit FontRules(CZlBase* base) : m_base(base) {}
    QString name(DWORD index) const { return m_base->theZlFont().ckGetFontName(int(index)); }
    // A negative font ID is raised to 0 before the conversion, since -1 as a DWORD would become
    // 4294967295. A face for which the table gives a negative ID therefore ends up as font 0 and
    // not as an error.
    DWORD index(const QString& face) const { return DWORD(std::max(m_base->theZlFont().cxGetFontID(face, 1, 1), 0)); }
    // The width key is stored as the height (and not read) for faces other than the
    // stroke font while the environment's Windows-font width setting is 0.
    bool widthIsHeight(DWORD font) const {
        // The setting is looked up in the drawing's environment at each call, so the environment
        // has to be in place before initial values are read or written. Reader and writer must use
        // this same rule, or a width would be read that was stored as a height.
        return m_base->ckGetCZlEnv()->kGetEnvWinFontWd() == 0 && !isStrokeFace(name(font));
    }

private:
    CZlBase* m_base;
};

// Reads the keys of the sections into a record; ok() tells whether every required key of
// the current section was present.
class InitReader {
public:
    // The section templates test this with a plain if, so both branches are compiled for both
    // visitors. InitReader and InitWriter therefore have to offer members with matching
    // signatures.
    static constexpr bool reading = true;
    InitReader(CkProfile& p, CZlBase* base) : m_p(p), m_fonts(base) {}

    // Building a new SectionRead also starts a new success flag. The templates must call this
    // before any key and before ok(), as m_r is empty until then.
    void section(const char16_t* name) { m_r.emplace(m_p, QString::fromUtf16(name)); }
    bool ok() const { return m_r->ok(); }

    // A missing key stores 0 and makes the section fail; the overload with a default does not
    // fail. The cast narrows to the field's type, so 256 read into a BYTE gives 0.
    template <typename T> void byte(QStringView key, T& v) { v = T(m_r->integer(key)); }
    template <typename T> void byte(QStringView key, T& v, int def) { v = T(m_r->integer(key, def)); }
    void real(QStringView key, double& v) { v = m_r->real(key); }
    void real(QStringView key, double& v, double def) { v = m_r->real(key, def); }
    void angle(QStringView key, double& v) { v = m_r->real(key); }
    void colour(QStringView key, MCOLOR& c) {
        const DWORD v = m_r->colour(key);
        // The colour is set only while no required key of the section has been missing, this one
        // included; otherwise it keeps its earlier value.
        if (m_r->ok()) c.iniIn(v);
    }
    void font(QStringView key, DWORD& index) {
        const QString face = m_r->text(key);
        // The file holds the face name and the record the font table index. An absent name leaves
        // the index alone, but the required read has already marked the section as failed.
        if (!face.isEmpty()) index = m_fonts.index(face);
    }
    void width(QStringView key, double& width, double height, DWORD font) {
        // Height and font must have been read before this call, as their new values decide the
        // result. With the width setting 0, a face other than the stroke font and height 3.5, the
        // width becomes 3.5 and the key is not looked at, so its absence does not fail the
        // section.
        width = m_fonts.widthIsHeight(font) ? height : m_r->real(key);
    }
    // Optional texts, empty when absent.
    void wtext(QStringView key, char16_t* field, int max) { copyCut(m_r->text(key, u""), field, max); }
    // A required text of the code page 932 in a field of maxBytes bytes and a terminator.
    void mbtext(QStringView key, char* field, int maxBytes) {
        // The cut is made in bytes, not characters, so the field has to have room for maxBytes +
        // 1. An absent text gives an empty field and a failed section.
        const QByteArray bytes = tvui::cp932Cut(m_r->text(key), maxBytes);
        std::memcpy(field, bytes.constData(), size_t(bytes.size()));
        field[bytes.size()] = 0;
    }

private:
    CkProfile& m_p;
    FontRules m_fonts;
    // Optional because SectionRead holds a reference and so cannot be assigned; each section is
    // constructed in place instead.
    std::optional<SectionRead> m_r;
};

// Writes the keys of the sections from a record, all in one rewrite of the file at commit.
class InitWriter {
public:
    static constexpr bool reading = false;
    InitWriter(CkProfile& p, CZlBase* base) : m_w(p), m_fonts(base) {}

    // Earlier keys of the section are kept, because several steps share one section: "DimComm",
    // "Pointer" and "DimEntryText" are each opened by more than one. Replacing here would make one
    // step delete the keys of another.
    void section(const char16_t* name) { m_w.section(name); }
    // Collecting a key cannot fail, so the templates run through to their end when writing; a
    // failed write shows only in commit().
    bool ok() const { return true; }
    bool commit() { return m_w.commit() != FALSE; }

    template <typename T> void byte(QStringView key, T& v) { m_w.integer(key, int(v)); }
    // The default matters only to the reader. The value is written even when it equals the
    // default, so a later change of the default does not alter files already saved.
    template <typename T> void byte(QStringView key, T& v, int) { m_w.integer(key, int(v)); }
    void real(QStringView key, double& v) { m_w.real(key, v); }
    void real(QStringView key, double& v, double) { m_w.real(key, v); }
    // Angles differ from other reals only in how they are written: "%.10f" keeps 0.7853981634 as
    // it is, while the "%g" of real() would leave 0.785398.
    void angle(QStringView key, double& v) { m_w.angle(key, v); }
    void colour(QStringView key, MCOLOR& c) { m_w.colour(key, c); }
    void font(QStringView key, DWORD& index) { m_w.text(key, m_fonts.name(index)); }
    void width(QStringView key, double& width, double height, DWORD font) {
        // The height is stored under the width key where the width rule applies, so the file shows
        // the width the reader will use; the record's own width is not saved then.
        m_w.real(key, m_fonts.widthIsHeight(font) ? height : width);
    }
    void wtext(QStringView key, char16_t* field, int max) { m_w.text(key, fieldText(field, max + 1)); }
    void mbtext(QStringView key, char* field, int maxBytes) {
        // Stops after maxBytes + 1 bytes, the full size of the field, so a missing terminator does
        // not run the loop past the end.
        int n = 0;
        while (n <= maxBytes && field[n]) ++n;
        m_w.text(key, plat::toUnicode(QByteArrayView(field, n)));
    }

private:
    SettingWrite m_w;
    FontRules m_fonts;
};

// A flag of the record read or written through its accessors.
template <typename V, typename Get, typename Set> void flagKey(V& v, QStringView key, Get get, Set set) {
    // The accessors work on values, not references, so the flag passes through t. When writing,
    // byte() leaves t as it was and set() puts the same value back; when reading, a missing key
    // passes 0 to set().
    int t = get();
    v.byte(key, t);
    set(t);
}

// ---- the sections, one description for reading and writing

template <typename V> bool secComm(V& v, CZlDef& d) {
    v.section(u"Common");
    flagKey(v, u"AuxMode", [&] { return d.ckGetDefRCmode(); }, [&](int t) { d.ckSetDefRCMode(t); });
    v.colour(u"Color", d.m_mcColor);
    v.byte(u"PenNo", d.m_byPen);
    v.byte(u"LineKind", d.m_byLType);
    v.byte(u"ALineColor", d.m_cline.m_byColorC);
    v.real(u"ALineLen", d.m_cline.m_dV);
    return v.ok();
}

template <typename V> bool secSymTxt(V& v, CZlDef& d) {
    ZlDefSymTx& s = d.m_symTx;
    v.section(u"SymText");
    v.byte(u"TBase", s.m_byKind);
    v.font(u"TFont", s.m_dwV);
    v.byte(u"TClip", s.m_byE);
    v.real(u"THeight", s.m_dVal[0]);
    // The width is taken as stored here; the rule that ties width to height is not applied to
    // symbol texts.
    v.real(u"TWidth", s.m_dVal[1]);
    v.angle(u"TSlan", s.m_dVal[2]);
    v.angle(u"TDir", s.m_dVal[3]);
    return v.ok();
}

template <typename V> bool secHole(V& v, CZlDef& d) {
    v.section(u"Hole");
    v.colour(u"CLineColor", d.m_hole.m_mcColor);
    v.byte(u"CLinePenNo", d.m_hole.m_byKind);
    // Optional, so a file without it still loads and gets offset 0.
    v.real(u"Offset", d.m_hole.m_dV, 0.0);
    return v.ok();
}

template <typename V> bool secPrj(V& v, CZlDef& d) {
    v.section(u"Projection");
    v.angle(u"LeftAngle", d.m_ti.m_dAngle[0]);
    v.angle(u"RightAngle", d.m_ti.m_dAngle[1]);
    return v.ok();
}

// The parts-list record in stored order: frame pen, colour and line type, ruled-line pen,
// colour and line type, boundary pen, colour and line type, title pen and colour, value pen
// and colour; the groups of the record straddle these.
template <typename V> bool secParts(V& v, CZlDef& d) {
    ZlDefPList& p = d.m_plist;
    v.section(u"PartsCom");
    v.byte(u"TitleDir", p.m_byV2);
    v.byte(u"Just", p.m_byV1);
    v.byte(u"DispFlg", p.m_byV3);
    // The check has to come before the next section(), which starts with a fresh flag; without it
    // a key missing here would go unnoticed. The same holds for each early return below.
    if (!v.ok()) return false;
    v.section(u"PartsRuler");
    v.colour(u"Color", p.m_cpl[1].m_mcColor);
    // The pen and line type bytes are shifted against the colours: the ruled-line pen is the line
    // type byte of group 0, and its line type is the pen byte of group 1. Following the member
    // names instead would swap values between frame, ruled and boundary lines.
    v.byte(u"PenNo", p.m_cpl[0].m_byLType);
    v.byte(u"LineK", p.m_cpl[1].m_byPen);
    if (!v.ok()) return false;
    v.section(u"PartsFrame");
    v.colour(u"Color", p.m_cpl[0].m_mcColor);
    v.byte(u"PenNo", p.m_byV);
    v.byte(u"LineK", p.m_cpl[0].m_byPen);
    if (!v.ok()) return false;
    v.section(u"PartsBound");
    v.colour(u"Color", p.m_cpl[2].m_mcColor);
    v.byte(u"PenNo", p.m_cpl[1].m_byLType);
    v.byte(u"LineK", p.m_cpl[2].m_byPen);
    if (!v.ok()) return false;
    ZlDefPListFont& t = p.m_font[0];
    v.section(u"PartsTitle");
    v.colour(u"Color", p.m_mcColor4);
    v.byte(u"PenNo", p.m_cpl[2].m_byLType);
    v.font(u"Font", t.m_dwV);
    v.byte(u"Bold", t.m_byE[0]);
    v.byte(u"Italic", t.m_byE[1]);
    v.angle(u"TLDir", t.m_dVal[5]);
    // "PartsData" has no direction key. Only the title's direction is stored, and reading copies
    // it to the value lines; a different direction in the value record is lost on writing.
    if (V::reading) p.m_font[1].m_dVal[5] = t.m_dVal[5]; // the value lines run the same way
    v.real(u"Height", t.m_dVal[0]);
    v.width(u"Width", t.m_dVal[1], t.m_dVal[0], t.m_dwV);
    v.real(u"Xinc", t.m_dVal[2]);
    v.real(u"Yinc", t.m_dVal[3]);
    v.angle(u"Slan", t.m_dVal[4]);
    if (!v.ok()) return false;
    ZlDefPListFont& l = p.m_font[1];
    v.section(u"PartsData");
    v.colour(u"Color", p.m_mcColor5);
    v.byte(u"PenNo", p.m_byPen4);
    v.font(u"Font", l.m_dwV);
    v.byte(u"LBold", l.m_byE[0]);
    v.byte(u"LItalic", l.m_byE[1]);
    v.real(u"Height", l.m_dVal[0]);
    v.width(u"Width", l.m_dVal[1], l.m_dVal[0], l.m_dwV);
    v.real(u"Xinc", l.m_dVal[2]);
    v.real(u"Yinc", l.m_dVal[3]);
    v.angle(u"LSlan", l.m_dVal[4]);
    return v.ok();
}

template <typename V> bool secText(V& v, CZlDef& d) {
    ZlDefText& t = d.m_text;
    ZlDefTextEx& x = d.m_textEx;
    v.section(u"Text");
    v.font(u"Font", t.m_dwV);
    v.byte(u"Bold", t.m_byE[0]);
    v.byte(u"Italic", t.m_byE[1]);
    v.byte(u"Clip", t.m_byE[2]);
    v.byte(u"Base", t.m_byKind);
    v.byte(u"Tab", t.m_byV1);
    v.byte(u"Count", t.m_byV2);
    v.real(u"Height", t.m_dVal[0]);
    v.width(u"Width", t.m_dVal[1], t.m_dVal[0], t.m_dwV);
    v.real(u"XInc", t.m_dVal[2]);
    v.real(u"YInc", t.m_dVal[3]);
    v.angle(u"Slan", t.m_dVal[4]);
    v.angle(u"Dir", t.m_dVal[5]);
    // The last three keys are optional: a file without them loads with ratio 1 and both bytes 0.
    // Making them required would turn such files away.
    v.real(u"ClipRatio", x.m_dV, 1.0);
    v.byte(u"RefPerLine", x.m_byRest[0], 0);
    v.byte(u"Mirror", x.m_byRest[1], 0);
    return v.ok();
}

template <typename V> bool secDimComm(V& v, CZlDef& d) {
    tagTvDefDIM& m = d.m_dim;
    v.section(u"DimComm");
    v.colour(u"Color", m.m_mcColor);
    v.byte(u"PenNo", m.m_byPen);
    v.byte(u"Dplce", m.m_byV1);
    v.byte(u"Ordpl", m.m_byV2);
    v.byte(u"TmTp", m.m_byV4);
    v.byte(u"LtmTp", m.m_byV6);
    flagKey(v, u"ArcTp", [&] { return d.ckIsDefArcType(); }, [&](int t) { d.ckSetDefArcType(t); });
    flagKey(v, u"TmDir", [&] { return d.ckIsDefDimDir(); }, [&](int t) { d.ckSetDefDimDir(t); });
    v.real(u"Span", m.m_dVal[0]);
    v.real(u"Dist", m.m_dVal[1]);
    v.real(u"Offs", m.m_dVal[2]);
    v.real(u"OverL", m.m_dVal[3]);
    v.real(u"ShiftL", m.m_dVal[4]);
    v.angle(u"Sslt", m.m_dVal[5]);
    v.real(u"Tmlen", m.m_dV3);
    v.real(u"LtmLen", m.m_dV7);
    v.real(u"Scale", m.m_dV5);
    // This is a required key and an empty value counts as absent, so the scale text must not be
    // empty if the section is to be read back.
    v.mbtext(u"ScaleS", m.m_szValue, CkProfileInitValue::kScaleTextBytes);
    v.byte(u"TmTpNr", m.m_byV8, 0);
    return v.ok();
}

template <typename V> bool secDimText(V& v, CZlDef& d) {
    ZlDefDimTx& t = d.m_dimTx;
    v.section(u"DimText");
    v.colour(u"TxColor", t.m_mcColor);
    v.byte(u"TxPenNo", t.m_byPen);
    v.font(u"TxFont", t.m_dwV);
    v.byte(u"TxBold", t.m_byE[0]);
    v.byte(u"TxItalic", t.m_byE[1]);
    v.byte(u"TxClip", t.m_byE[2]);
    flagKey(v, u"ZOmit", [&] { return d.ckIsDefZeroDisp(); }, [&](int z) { d.ckSetDefZeroDisp(z); });
    // The key is matched exactly as spelled here. Spelling it differently would make this required
    // read fail on files already saved.
    flagKey(v, u"Commma", [&] { return d.ckGetDefCommaFlag(); }, [&](int c) { d.ckSetDefCommaFlag(c); });
    v.real(u"TxHeight", t.m_dVal[0]);
    v.width(u"TxWidth", t.m_dVal[1], t.m_dVal[0], t.m_dwV);
    v.real(u"TxXInc", t.m_dVal[2]);
    v.real(u"TxYInc", t.m_dVal[3]);
    v.angle(u"TxSlan", t.m_dVal[4]);
    return v.ok();
}

// The dimension extension: radius auxiliary line, automatic terminal direction, automatic
// narrow-part terminal, coordinate line shown and value format (the two bytes of the word),
// coordinate mark, automatic-judgement gap (the first eight reserved bytes) and mark height.
template <typename V> bool secDimEx(V& v, CZlDef& d) {
    tagTvDefDimEx& x = d.m_dimEx;
    v.section(u"DimComm");
    // These are taken out before the record is cleared below. A word of 0x0201 gives lineSw 1 and
    // valTyp 2, and 1 | (2 << 8) puts 0x0201 together again.
    BYTE lineSw = BYTE(x.m_wV & 0xFF);
    BYTE valTyp = BYTE(x.m_wV >> 8);
    double gap = 0.0;
    // The gap is a double kept in plain bytes, so it is copied with memcpy and not read through a
    // cast pointer, which could break alignment and aliasing rules.
    std::memcpy(&gap, x.m_byRes2, sizeof gap);
    if (V::reading) {
        // Reading starts from a cleared record, so bytes that have no key are 0 and nothing of the
        // previous values remains. When writing, the record must stay as it is, as its fields are
        // about to be stored.
        x = tagTvDefDimEx{};
        std::fill(std::begin(x.m_byRes1), std::end(x.m_byRes1), BYTE(0));
        std::fill(std::begin(x.m_byRes2), std::end(x.m_byRes2), BYTE(0));
        std::fill(std::begin(x.m_byRest), std::end(x.m_byRest), BYTE(0));
    }
    // All keys of this step have defaults, so it cannot fail a read. A file holding only the keys
    // of secDimComm gets the values given here.
    v.byte(u"DimrHLn", x.m_byRHLine, 1);
    v.byte(u"VedEzAutoRev", x.m_byRes1[0], 1);
    v.real(u"VedEzRevLen", gap, 0.0);
    v.byte(u"ADimNrTerm", x.m_byRes1[1], 1);
    v.byte(u"DimzLineSw", lineSw, 1);
    v.byte(u"DimzValTyp", valTyp, 0);
    v.byte(u"DimzMark", x.m_byV, 0);
    v.real(u"DimzMarkH", x.m_dV, 15.0);
    if (V::reading) {
        // Only now are the two bytes and the gap put back; until this point the record holds zeros
        // in their place.
        x.m_wV = WORD(lineSw | (valTyp << 8));
        std::memcpy(x.m_byRes2, &gap, sizeof gap);
    }
    return v.ok();
}

template <typename V> bool secDimEr(V& v, CZlDef& d) {
    ZlDefCdiffW& c = d.m_cdiff;
    v.section(u"DimCDiff");
    v.real(u"ErVal", c.m_dVal[0]);
    v.real(u"ErHi", c.m_dVal[1]);
    v.real(u"ErLo", c.m_dVal[2]);
    v.wtext(u"ErHiTxt", c.m_szTx[0], CkProfileInitValue::kDiffTextMax);
    v.wtext(u"ErLoTxt", c.m_szTx[1], CkProfileInitValue::kDiffTextMax);
    return v.ok();
}

template <typename V> bool secDimEntTxt(V& v, CZlDef& d) {
    v.section(u"DimEntryText");
    // The keys count from 1 and the array from 0: "RcdChar1" is element 0 and "RcdChar20" element
    // 19. The texts are optional, so a missing one empties its field.
    for (int n = 1; n <= 20; ++n)
        v.wtext(QStringLiteral("RcdChar%1").arg(n), d.m_entTx.m_szTx[n - 1], CkProfileInitValue::kEntryTextMax);
    return v.ok();
}

template <typename V> bool secDimSubSign(V& v, CZlDef& d) {
    v.section(u"DimEntryText");
    // The order of the names is the first index of the array, the number after the name the second
    // plus one: "SubSign_After20" is m_szTx[2][19]. The section is the one secDimEntTxt uses, with
    // different keys.
    static const char16_t* const kKeys[3] = {u"SubSign_Name", u"SubSign_Before", u"SubSign_After"};
    for (int n = 1; n <= 20; ++n)
        for (int k = 0; k < 3; ++k)
            v.wtext(QString::fromUtf16(kKeys[k]) + QString::number(n), d.m_dimValTx.m_szTx[k][n - 1],
                    CkProfileInitValue::kSubSignMax);
    return v.ok();
}

template <typename V> bool secPointer(V& v, CZlDef& d) {
    ZlDefPointer& p = d.m_pointer;
    v.section(u"Pointer");
    v.colour(u"Color", p.m_mcColorPtr);
    v.byte(u"PenTp", p.m_byPenPtr);
    v.colour(u"ColorTx", p.m_mcColorTx);
    v.byte(u"PenNoTx", p.m_byPenTx);
    v.font(u"Font", p.m_dwV);
    v.byte(u"Bold", p.m_byV1);
    v.byte(u"Italic", p.m_byV2);
    v.byte(u"TmTp", p.m_byV4);
    v.real(u"Height", p.m_dVal[0]);
    v.width(u"Width", p.m_dVal[1], p.m_dVal[0], p.m_dwV);
    v.real(u"XInc", p.m_dVal[2]);
    v.real(u"YInc", p.m_dVal[3]);
    v.angle(u"Slan", p.m_dVal[4]);
    v.real(u"TmLen", p.m_dV3);
    v.real(u"MarkSize", p.m_dV5);
    return v.ok();
}

template <typename V> bool secPointerEx(V& v, CZlDef& d) {
    v.section(u"Pointer");
    // Without "MarkLen" the length falls back to the "MarkSize" value of the pointer record, so
    // secPointer has to run first. If MarkSize was read as 4 and MarkLen is absent, the length is
    // 4 too.
    v.real(u"MarkLen", d.m_pointerEx.m_dV, d.m_pointer.m_dV5);
    v.byte(u"MarkTyp", d.m_pointerEx.m_byV, 0);
    return v.ok();
}

template <typename V> bool secPntrEx2(V& v, CZlDef& d) {
    ZlDefPntrEx2W& x = d.m_pntrEx2;
    v.section(u"Pointer");
    v.real(u"Clearlance", x.m_dVal[0], 0.0);
    // An absent key gives 1 here, not 0 as for the other bytes of this step. Since the keys all
    // have defaults, the step cannot fail a read.
    v.byte(u"TmTp2", x.m_byLead[1], 1);
    v.byte(u"Clip", x.m_byV1, 0);
    v.real(u"ClipRatio", x.m_dV, 1.0);
    v.byte(u"ShapeClip", x.m_byV2, 0);
    return v.ok();
}

template <typename V> bool secFill(V& v, CZlDef& d) {
    v.section(u"FillSingle");
    v.angle(u"Angle1", d.m_fillSgl.m_set[0].m_dAngle);
    v.angle(u"Angle2", d.m_fillSgl.m_set[1].m_dAngle);
    v.real(u"Space1", d.m_fillSgl.m_set[0].m_dPitch);
    v.real(u"Space2", d.m_fillSgl.m_set[1].m_dPitch);
    if (!v.ok()) return false;
    // Cross hatches: AngleAS and SpaceAS are angle or pitch A of set S.
    ZlDefFillCrs* c = d.m_fillCrs.m_set;
    v.section(u"FillCross");
    v.angle(u"Angle11", c[0].m_dAngle1);
    v.angle(u"Angle21", c[0].m_dAngle2);
    v.angle(u"Angle12", c[1].m_dAngle1);
    v.angle(u"Angle22", c[1].m_dAngle2);
    // By the rule above, "Space12" is pitch 1 of set 2 and so c[1].m_dPitch1, while "Space21" is
    // pitch 2 of set 1 and so c[0].m_dPitch2.
    v.real(u"Space11", c[0].m_dPitch1);
    v.real(u"Space12", c[1].m_dPitch1);
    v.real(u"Space21", c[0].m_dPitch2);
    v.real(u"Space22", c[1].m_dPitch2);
    if (!v.ok()) return false;
    // An angle followed by two values whose key names differ by hatch: for "FillDouble" val[1] is
    // stored as "ySpace" and val[2] as "yGap", for "FillPillar" as "Space" and "Factor".
    auto three = [&](const char16_t* sec, double* val, const char16_t* k1, const char16_t* k2) {
        v.section(sec);
        v.angle(u"Angle", val[0]);
        v.real(k1, val[1]);
        v.real(k2, val[2]);
        return v.ok();
    };
    if (!three(u"FillDouble", d.m_fillDbl.m_dVal, u"ySpace", u"yGap")) return false;
    if (!three(u"FillTriple", d.m_fillTrpl.m_dVal, u"Space", u"Gap")) return false;
    if (!three(u"FillPillar", d.m_fillCyl.m_dVal, u"Space", u"Factor")) return false;
    v.section(u"FillEarth");
    v.angle(u"Angle", d.m_fillEarth.m_dVal[0]);
    v.real(u"Space", d.m_fillEarth.m_dVal[1]);
    if (!v.ok()) return false;
    // The two brick hatches have the same five values and keys and differ only in section name and
    // record.
    auto brick = [&](const char16_t* sec, double* val) {
        v.section(sec);
        v.angle(u"Angle", val[0]);
        v.real(u"Height", val[1]);
        v.real(u"Width", val[2]);
        v.real(u"Xgap", val[3]);
        v.real(u"Ygap", val[4]);
        return v.ok();
    };
    return brick(u"FillSBrk", d.m_fillsBrk.m_dVal) && brick(u"FillRBrk", d.m_fillrBrk.m_dVal);
}

template <typename V> bool secDot(V& v, CZlDef& d) {
    v.section(u"Dot");
    v.byte(u"DotKind", d.m_byPntInf);
    return v.ok();
}

template <typename V> bool secOLE(V& v, CZlDef& d) {
    v.section(u"OLE");
    v.byte(u"Place", d.m_byOleInf);
    return v.ok();
}

template <typename V> bool secTolr(V& v, CZlDef& d) {
    ZlDefToler& t = d.m_toler;
    v.section(u"Tolerance");
    v.colour(u"ColorK", t.m_mcColor);
    v.byte(u"PenK", t.m_byPen);
    v.real(u"HeightK", t.m_dVal[0]);
    v.real(u"MarginK", t.m_dVal[1]);
    // The default is the value already in the record, so a file without this key leaves the
    // clearance unchanged while the other keys of the section are required.
    v.real(u"Clearlance", t.m_dVal[2], t.m_dVal[2]);
    v.byte(u"LinTermTp", t.m_byV1);
    v.byte(u"LinDir", t.m_byV2);
    v.real(u"LinOffs", t.m_dV3);
    v.byte(u"TermTriTp", t.m_byV4);
    v.real(u"TermTriH", t.m_dV5);
    v.byte(u"Pen", t.m_byV6);
    v.colour(u"Color", t.m_mcColor2);
    v.font(u"Font", t.m_dwV);
    v.byte(u"Bold", t.m_byE[0]);
    v.byte(u"Italic", t.m_byE[1]);
    return v.ok();
}

// The sections of one family in file order; 1 when all succeeded. All items (0) keep going
// past a tolerance section that fails, leaving the tolerance values as they were.
template <typename V> bool visitFamily(V& v, CZlDef& d, int index) {
    switch (index) {
    case 0: {
        if (!secComm(v, d) || !secSymTxt(v, d)) return false;
        // Families 1 to 10 are visited by calling this function again, so a section added to a
        // single family is part of the all-items file as well.
        for (int f = 1; f <= 10; ++f)
            if (!visitFamily(v, d, f)) return false;
        if (!V::reading) return visitFamily(v, d, 11);
        // secTolr changes the record key by key, with zeros for absent ones, so a failed attempt
        // has to be undone from this copy. The read still succeeds, which lets an all-items file
        // without a tolerance section load.
        ZlDefToler kept = d.m_toler;
        if (!visitFamily(v, d, 11)) d.m_toler = kept;
        return true;
    }
    case 1: return secHole(v, d);
    case 2: return secPrj(v, d);
    case 3: return secParts(v, d);
    case 4: return secText(v, d);
    // secDimEx goes back to the "DimComm" section, so its optional keys stand beside the required
    // ones of secDimComm.
    case 5: return secDimComm(v, d) && secDimText(v, d) && secDimEx(v, d);
    case 6: return secDimEr(v, d) && secDimEntTxt(v, d) && secDimSubSign(v, d);
    // The order matters: secPointerEx takes a default from what secPointer has just read.
    case 7: return secPointer(v, d) && secPointerEx(v, d) && secPntrEx2(v, d);
    case 8: return secFill(v, d);
    case 9: return secDot(v, d);
    case 10: return secOLE(v, d);
    case 11: return secTolr(v, d);
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------- CkProfileInitValue

CkProfileInitValue::CkProfileInitValue(CZlBase* base) : m_pBase(base) {}

// The result includes the dot, which the dialog code removes with mid(1). An index outside the
// table gives an empty string, here and in the three functions below.
QString CkProfileInitValue::FamilyExt(int index) {
    return (index >= 0 && index < kFamilyCount) ? QString::fromUtf16(kFamilies[index].ext) : QString();
}
QString CkProfileInitValue::FamilyOldExt(int index) {
    return (index >= 0 && index < kFamilyCount) ? QString::fromUtf16(kFamilies[index].oldExt) : QString();
}
QString CkProfileInitValue::FamilyTitle(int index) {
    return (index >= 0 && index < kFamilyCount) ? QString::fromUtf16(kFamilies[index].title) : QString();
}
QString CkProfileInitValue::FamilyFilter(int index) {
    return (index >= 0 && index < kFamilyCount) ? QString::fromUtf16(kFamilies[index].filter) : QString();
}

// Checks the extension against one family, or finds the family when index comes in as -1 and hands
// it back through index. "a.TE4" with -1 sets index to 4; with 5 it returns 0, as family 5 accepts
// only ".Di13" and ".Di4".
int CkProfileInitValue::FileNameCheck(QStringView file, int& index) {
    const QString ext = tvui::settingFileExt(file);
    if (ext.isEmpty()) return 0;
    auto same = [&](const char16_t* e) { return ext.compare(QStringView(e), Qt::CaseInsensitive) == 0; };
    if (index == -1) {
        for (int i = 0; i < kFamilyCount; ++i)
            if (same(kFamilies[i].ext)) return index = i, 1;
        for (int i = 0; i < kFamilyCount; ++i)
            if (same(kFamilies[i].oldExt)) return index = i, 1;
        return 0;
    }
    if (index < 0 || index >= kFamilyCount) return 0;
    return (same(kFamilies[index].ext) || same(kFamilies[index].oldExt)) ? 1 : 0;
}

// Works directly on the record it is given and may leave it half filled on failure, so ReadData
// passes a copy.
int CkProfileInitValue::readFamily(CZlDef* def, int index) {
    InitReader r(*this, m_pBase);
    return visitFamily(r, *def, index) ? 1 : 0;
}

int CkProfileInitValue::writeFamily(CZlDef* def, int index) {
    InitWriter w(*this, m_pBase);
    const bool ok = visitFamily(w, *def, index);
    // The file's keys are written only by commit, so all values of the family go out together or
    // the call returns 0.
    return (ok && w.commit()) ? 1 : 0;
}

int CkProfileInitValue::ReadData(void* defPtr, QStringView file, int index) {
    auto* def = static_cast<CZlDef*>(defPtr);
    // FileNameCheck also replaces an index of -1 with the family found, so the lines below can
    // rely on a number from 0 to 11.
    if (!def || !m_pBase || !FileNameCheck(file, index)) return 0;
    // Reading never makes the file.
    const QString placed = PlaceFileName(file);
    if (placed.isEmpty() || !QFileInfo(placed).isFile()) return 0;
    m_strProfileName = placed;
    // The sections are read into a copy that replaces the caller's record only when the whole
    // family succeeded; after a failure the caller's values are untouched.
    CZlDef work(*def);
    if (!readFamily(&work, index)) return 0;
    *def = work;
    return 1;
}

int CkProfileInitValue::WriteData(void* defPtr, QStringView file, int index) {
    auto* def = static_cast<CZlDef*>(defPtr);
    // The name is placed only when the arguments and the extension pass, so one test for an empty
    // name covers all these failures.
    const QString placed = (def && m_pBase && FileNameCheck(file, index)) ? PlaceFileName(file) : QString();
    if (placed.isEmpty()) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    // Set first, because the space check, the file creation and the writes below are not given a
    // file name.
    m_strProfileName = placed;
    if (!CheckFileSize(kWriteSpace)) {
        m_nStatus = STATUS_NOSPACE;
        return 0;
    }
    _MakeNewFileAsUnicode();
    // The visitors take the record by non-const reference and flagKey calls its setters even when
    // writing, so a copy keeps the caller's record out of it.
    CZlDef work(*def);
    if (!writeFamily(&work, index)) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    return 1;
}

int CkProfileInitValue::GetFontName(int index, QString& name) {
    if (!m_pBase) return 0;
    name = FontRules(m_pBase).name(DWORD(index));
    return 1;
}

int CkProfileInitValue::GetFontNum(const QString& name, int& index) {
    if (!m_pBase) return 0;
    // A face with a negative ID in the font table gives index 0 and still a result of 1; 0 is
    // returned only without a drawing.
    index = int(FontRules(m_pBase).index(name));
    return 1;
}

// Makes the Read and Write method of one step from the same template, so a key changed there
// changes both. The steps use the file the profile currently names. Unlike ReadData, a Read step
// fills the caller's record directly, and a failure can leave it partly changed; a Write step
// commits on its own.
#define INIT_STEP(Name, fn)                                                                                       \
    int CkProfileInitValue::Read##Name(CZlDef* def) {                                                            \
        if (!def || !m_pBase) return 0;                                                                           \
        InitReader r(*this, m_pBase);                                                                             \
        return fn(r, *def) ? 1 : 0;                                                                               \
    }                                                                                                             \
    int CkProfileInitValue::Write##Name(CZlDef* def) {                                                           \
        if (!def || !m_pBase) return 0;                                                                           \
        InitWriter w(*this, m_pBase);                                                                             \
        const bool ok = fn(w, *def);                                                                              \
        return (ok && w.commit()) ? 1 : 0;                                                                        \
    }

INIT_STEP(ObjComm, secComm)
INIT_STEP(ObjSymTxt, secSymTxt)
INIT_STEP(ObjHole, secHole)
INIT_STEP(ObjPrj, secPrj)
INIT_STEP(ObjParts, secParts)
INIT_STEP(ObjText, secText)
INIT_STEP(ObjDimComm, secDimComm)
INIT_STEP(ObjDimText, secDimText)
INIT_STEP(ObjDimEx, secDimEx)
INIT_STEP(ObjDimEr, secDimEr)
INIT_STEP(ObjDimEntTxt, secDimEntTxt)
INIT_STEP(ObjDimSubSign, secDimSubSign)
INIT_STEP(ObjPointer, secPointer)
INIT_STEP(ObjPointerEx, secPointerEx)
INIT_STEP(ObjPntrEx2, secPntrEx2)
INIT_STEP(ObjFill, secFill)
INIT_STEP(ObjDot, secDot)
INIT_STEP(ObjOLE, secOLE)
INIT_STEP(ObjTolr, secTolr)
#undef INIT_STEP

// ---------------------------------------------------------------- CqnInitValue

namespace {

// The starting file of the dialogs: the given one, or the one last chosen.
QString startFile(QStringView file) {
    return file.isEmpty() ? Zilui_GetDefFileCurr() : file.toString();
}

void prepareDialog(CKStyFileDialog& dlg, const QString& start, const QString& title) {
    // Splits the starting path so that the dialog opens in its folder with its name filled in.
    const QFileInfo info(start);
    dlg.m_ofn.title = title;
    dlg.m_ofn.file = info.fileName();
    dlg.m_ofn.initialDir = info.path();
}

} // namespace

CqnInitValue::CqnInitValue(CZlBase* base, QWidget* parent) : m_pBase(base), m_pParent(parent) {}

int CqnInitValue::ReadData(int index, CZlDef* def, int allItems, QStringView file) {
    // Index 12 is a dialog variant and not a family: it runs as family 5 and also offers the files
    // of family 3.
    const int family = index == 12 ? 5 : index;
    if (family < 0 || family >= CkProfileInitValue::kFamilyCount) return -1;
    QString filter = CkProfileInitValue::FamilyFilter(family);
    if (index == 12) filter += CkProfileInitValue::FamilyFilter(3);
    if (allItems) filter += CkProfileInitValue::FamilyFilter(0);
    filter += QLatin1Char('|');
    const QString start = startFile(file);
    CKStyFileDialog dlg(1, CkProfileInitValue::FamilyExt(family).mid(1), QFileInfo(start).fileName(),
                        CKStyFileDialog::kOpenFlags, filter, m_pParent);
    prepareDialog(dlg, start, CkProfileInitValue::FamilyTitle(family) + QStringLiteral("の読込み"));
    if (dlg.DoModal() != IDOK) return -1;
    const QString ext = QLatin1Char('.') + dlg.GetFileExt();
    int chosen = -1;
    // The extension of the chosen file decides the family, not the index asked for. Called with
    // index 4 and allItems, picking "x.de13" gives chosen 0, and all items are read instead of
    // only the text values.
    for (int i = 0; i < CkProfileInitValue::kFamilyCount; ++i)
        if (ext.compare(CkProfileInitValue::FamilyExt(i), Qt::CaseInsensitive) == 0) chosen = i;
    if (chosen < 0) return 0;
    return ReadFile(chosen, def, dlg.GetPathName());
}

int CqnInitValue::ReadFile(int family, CZlDef* def, QStringView path) {
    CkProfileInitValue profile(m_pBase);
    if (profile.ReadData(def, path, family)) {
        // The file is remembered as the last chosen one only after a successful read, so a file
        // that cannot be read does not become the next starting file.
        m_strFile = path.toString();
        Zilui_SetDefFileCurr(m_strFile);
        return family;
    }
    _ZilMessageBox(2137, MB_OK);
    return -1;
}

int CqnInitValue::WriteData(void* def, int index, QStringView file) {
    // The result is 1 whether the file was saved, the dialog cancelled or the write failed, so
    // callers cannot tell these apart; WriteFile shows failures to the user itself.
    if (index < 0 || index >= CkProfileInitValue::kFamilyCount) return 1;
    const QString start = startFile(file);
    CKStyFileDialog dlg(0, CkProfileInitValue::FamilyExt(index).mid(1), QFileInfo(start).fileName(),
                        CKStyFileDialog::kSaveFlags, CkProfileInitValue::FamilyFilter(index) + QLatin1Char('|'),
                        m_pParent);
    prepareDialog(dlg, start, CkProfileInitValue::FamilyTitle(index) + QStringLiteral("の保存"));
    if (dlg.DoModal() != IDOK) return 1;
    return WriteFile(def, index, dlg.GetPathName());
}

int CqnInitValue::WriteFile(void* def, int index, QStringView path) {
    CkProfileInitValue profile(m_pBase);
    if (profile.WriteData(def, path, index)) {
        Zilui_SetDefFileCurr(path.toString());
    } else if (profile.m_nStatus == CkProfileInitValue::STATUS_NOSPACE) {
        // Kept in a named variable because qUtf16Printable returns a pointer into the string,
        // which has to live until the message call is done.
        const QString p = path.toString();
        _ZilMessageBoxEx(2105, MB_OK, qUtf16Printable(p));
    } else {
        _ZilMessageBox(2138, MB_OK);
    }
    return 1;
}

// ---------------------------------------------------------------- loading

int ckLoadInitInfo(CZlBase* base, QStringView file) {
    if (!base) return 0;
    // Only a null name selects the program's own setting file. In either case the name must have
    // an extension of family 0, ".De13" or ".De4", as the read below asks for that family.
    const QString name = file.isNull() ? Zilui_GetDefFile() : file.toString();
    CkProfileInitValue profile(base);
    const int result = profile.ReadData(base->thisDef(), name, 0);
    // Runs after a failed read as well, on the values the drawing already had; the result still
    // reports the read alone.
    base->thisDef()->ckInitStDefFill();
    return result;
}
