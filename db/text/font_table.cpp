/*
 * Holds a font table as two parallel arrays, names and kinds, and turns font indices into names
 * and back. Index 0 has a special role: it stands for the default stroke font, is the fallback of
 * several lookups, and passes unchanged through the maps between the global table and a drawing's
 * list. Those maps go from index to name in one table and from name to index in the other, so the
 * two lists need not share an order. Drawing files carry the names without their kinds, and an old
 * definition file can replace a whole list. The installed families come from fontconfig and do not
 * touch the tables.
 */
#include "db/text/font_table.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/font.h"
#include "db/text/font_global.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/ini.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

const QString CZlFont::sm_strDefStroke = QStringLiteral("dudavuda");
const QString CZlFont::sm_strDefStrokeFile = QStringLiteral("dudavuda.tsf");
// While this is 0, no index counts as a stroke font by its position; ckIsStrokeFont then goes on
// to the name and kind.
int CZlFont::sm_cnStroke = 0;

bool CZlFont::isDefStrokeName(const QString& name) {
    // Names equal without case have the same length (case folds one unit to one): the exact
    // match and the lengths settle most names before the slower comparison.
    const auto same = [&name](const QString& known) {
        return name.size() == known.size() && (name == known || name.compare(known, Qt::CaseInsensitive) == 0);
    };
    return same(sm_strDefStroke) || same(sm_strDefStrokeFile);
}

int CZlFont::find(const QString& name) const {
    for (int i = 0; i < int(m_names.size()); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The default stroke font goes in first because ckGetFontID and ckFindFont answer 0 for its names
// without searching the list.
int CZlFont::ckInitTv() {
    m_names.clear();
    m_kinds.clear();
    ckAddFont(sm_strDefStroke, KIND_STROKE);
    ckAddFont(QString::fromUtf8("ＭＳ 明朝"), KIND_TRUETYPE);
    ckAddFont(QString::fromUtf8("ＭＳ ゴシック"), KIND_TRUETYPE);
    return 1;
}

void CZlFont::ckCopy(const CZlFont& src) {
    m_names = src.m_names;
    m_kinds = src.m_kinds;
}

// Does not look for the name first, so a list can hold duplicates; find then answers with the
// lowest of their indices.
int CZlFont::ckAddFont(const QString& name, BYTE kind) {
    m_kinds.push_back(kind);
    m_names.append(name);
    return int(m_names.size()) - 1;
}

// A negative n empties the names.
void CZlFont::ckSetAllFontCn(int n) {
    m_names.resize(qsizetype(std::max(n, 0)));
}

QString CZlFont::ckGetFontName(int i) const {
    // Indexes outside the list (negative ones too) fall back to the first name.
    if (m_names.isEmpty()) return QString();
    if (i < 0 || i >= int(m_names.size())) i = 0;
    return m_names[i];
}

// Position is tested before name and kind: with sm_cnStroke 3, index 2 is a stroke font whatever
// its entry says, while index 3 is decided by its name and then its kind.
int CZlFont::ckIsStrokeFont(int i) const {
    if (i < 0) i = 0;
    if (i < sm_cnStroke || i >= int(m_kinds.size())) return 1;
    if (isDefStrokeName(ckGetFontName(i))) return 1;
    return m_kinds[size_t(i)] == KIND_STROKE ? 1 : 0;
}

// A result of 0 means the default stroke font or, with add 0, possibly a name that is not in the
// list; ckFindFont tells the two apart. The kind is used just for a new entry: a name already
// present keeps the kind it has.
int CZlFont::ckGetFontID(const QString& name, int add, int kind) {
    if (isDefStrokeName(name)) return 0;
    const int i = find(name);
    if (i >= 0) return i;
    return add ? ckAddFont(name, BYTE(kind)) : 0;
}

int CZlFont::cxGetFontID(const QString& name, int add, int kind) {
    const int i = find(name);
    if (i >= 0) return i;
    return add ? ckAddFont(name, BYTE(kind)) : -1;
}

int CZlFont::ckFindFont(const QString& name) const {
    if (isDefStrokeName(name)) return 0;
    return find(name);
}

// ---------------------------------------------------------------- drawing files

namespace {

void writeU32FontTable(plat::CFile* file, uint32_t v) {
    BYTE b[4];
    plat::putLE32(b, v);
    file->Write(b, 4);
}

bool readU32FontTable(plat::CFile* file, uint32_t& v) {
    BYTE b[4];
    if (file->Read(b, 4) != 4) return false;
    v = plat::getLE32(b);
    return true;
}

// Gives 0 at or past the end, where the unsigned subtraction would wrap. The readers compare
// stored lengths with this before they allocate.
uint64_t bytesLeftFontTable(const plat::CFile* file) {
    const uint64_t len = file->GetLength();
    const uint64_t pos = file->GetPosition();
    return len > pos ? len - pos : 0;
}

// One name in the 32-bit-length string form of the revision.
void writeNameFontTable(plat::CFile* file, const QString& name, int maxChars, int revision) {
    // The cut counts UTF-16 units, before any conversion. In Shift-JIS 255 units take at most 510
    // bytes, which still fits the 511 that ckRead accepts.
    const QString cut = name.left(maxChars);
    if (revision < 20) {
        const QByteArray sjis = plat::fromUnicode(cut);
        writeU32FontTable(file, uint32_t(sjis.size()));
        if (!sjis.isEmpty()) file->Write(sjis.constData(), UINT(sjis.size()));
        return;
    }
    // The length counts units, not bytes: a name of 5 units is stored as the number 5 followed by
    // 10 bytes, low byte first.
    writeU32FontTable(file, uint32_t(cut.size()));
    QByteArray units(cut.size() * 2, '\0');
    for (qsizetype i = 0; i < cut.size(); ++i)
        plat::putLE16(reinterpret_cast<BYTE*>(units.data()) + 2 * i, cut[i].unicode());
    if (!units.isEmpty()) file->Write(units.constData(), UINT(units.size()));
}

// Reads one name; false when the file ends early or (from revision 20) the name is longer
// than maxChars, whose characters are then left unread.
bool readName(plat::CFile* file, QString& out, int maxChars, int revision) {
    uint32_t n = 0;
    if (!readU32FontTable(file, n)) return false;
    if (revision < 20) {
        // A damaged length is refused here, before it could ask for a buffer of up to 4 GB.
        if (n > bytesLeftFontTable(file)) return false;
        QByteArray sjis(qsizetype(n), '\0');
        if (n && file->Read(sjis.data(), n) != n) return false;
        // The cut comes after the whole name is read, so the file already stands at the next name.
        if (sjis.size() > maxChars) sjis.truncate(maxChars);
        out = plat::toUnicode(sjis);
        return true;
    }
    if (n > uint32_t(maxChars) || uint64_t(n) * 2 > bytesLeftFontTable(file)) return false;
    QByteArray units(qsizetype(n) * 2, '\0');
    if (n && file->Read(units.data(), n * 2) != n * 2) return false;
    out.resize(qsizetype(n));
    for (uint32_t i = 0; i < n; ++i)
        out[qsizetype(i)] = QChar(plat::getLE16(reinterpret_cast<const BYTE*>(units.constData()) + 2 * i));
    return true;
}

} // namespace

// The kinds are not stored, which is why ckRead has to give its entries a fixed one.
void CZlFont::ckWrite(plat::CFile* file, int revision) const {
    BYTE b[4];
    plat::putLE32(b, uint32_t(int32_t(m_names.size())));
    file->Write(b, 4);
    for (const QString& name : m_names)
        writeNameFontTable(file, name, kWriteNameMax, revision);
}

// Names are appended without a search, duplicates included, so name i of the file lands at the old
// size plus i. On failure both arrays shrink back to their old sizes: with 3 entries before the
// call and the fourth name unreadable, the 6 entries drop to 3 again. The file position is not put
// back.
int CZlFont::ckRead(plat::CFile* file, int revision) {
    const qsizetype oldNames = m_names.size();
    const size_t oldKinds = m_kinds.size();
    auto fail = [&] {
        m_names.resize(oldNames);
        m_kinds.resize(oldKinds);
        return 0;
    };
    uint32_t raw = 0;
    if (!readU32FontTable(file, raw)) return 0;
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and is refused; with 100 bytes left, a
    // count above 25 is refused too.
    const int32_t n = int32_t(raw);
    // Every name takes at least its 4-byte length.
    if (n < 0 || uint64_t(n) * 4 > bytesLeftFontTable(file)) return 0;
    for (int32_t i = 0; i < n; ++i) {
        QString name;
        if (!readName(file, name, kReadNameMax, revision)) return fail();
        ckAddFont(name, KIND_TRUETYPE);
    }
    return 1;
}

// The flush brings the file's own position in line with the archive's, since the table is then
// written to the file directly, past the archive's buffer.
void CZlFont::ckWrite(plat::CArchive& ar, int revision) const {
    ar.Flush();
    ckWrite(ar.GetFile(), revision);
}

int CZlFont::ckRead(plat::CArchive& ar, int revision) {
    ar.Flush();
    return ckRead(ar.GetFile(), revision);
}

// The defaults are put in before the file is looked for, so a list that was empty has entries even
// when 0 is returned. The old entries are cleared once at least one key has been found.
int CZlFont::ckReadV4File() {
    if (m_names.isEmpty()) ckInitTv();
    const QString& path = CZlBase::sm_V40FontFile;
    if (path.isEmpty()) return 0;
    const char16_t* section = u"FontTable";
    char16_t keys[1024];
    // A null key asks for the names of all keys in the section, each ended by a zero, with one
    // more zero after the last.
    const DWORD len = plat::GetPrivateProfileStringW(section, nullptr, u"", keys, 1024, path);
    if (len == 0 || keys[0] == 0) return 0;
    m_names.clear();
    m_kinds.clear();
    // Steps over each key and its zero: from "A" the pointer moves 2 units, from "BC" 3, until it
    // meets the empty string or the end of the returned text.
    for (const char16_t* k = keys; *k && k < keys + len; k += std::char_traits<char16_t>::length(k) + 1) {
        char16_t value[125];
        plat::GetPrivateProfileStringW(section, k, u"", value, 125, path);
        int first = 0;
        int second = 0;
        // A value with fewer than two numbers gives kind 0.
        const QByteArray text = QStringView(value).toString().toLatin1();
        if (std::sscanf(text.constData(), "%d %d", &first, &second) != 2) second = 0;
        ckAddFont(QStringView(k).toString(), BYTE(second));
    }
    return 1;
}

// Works on the index in place. An index outside src is looked up under src's first name, because
// ckGetFontName falls back to it.
void CZlFont::s_ckGetDesZlFontType(CZlFont& dst, const CZlFont& src, int& index) {
    if (index != 0) index = dst.ckGetFontID(src.ckGetFontName(index), 1, KIND_TRUETYPE);
}

// ---------------------------------------------------------------- installed families

QStringList kInstalledFontFamilies() {
    QStringList out;
    // A configuration of its own, freed again: the process-wide one (FcInit) lives until exit.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* fonts = nullptr;
    if (pattern && objects && FcPatternAddBool(pattern, FC_SCALABLE, FcTrue))
        fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // A font can carry several family names; k walks them, and the same k selects the matching
        // language entry.
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
            // A family's other names are translations, except the English names of its
            // subfamilies ("... Condensed").
            FcChar8* lang = nullptr;
            const bool english = FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                                 std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0;
            if (k > 0 && !english) continue;
            // The string belongs to the font set, so it is copied here, before the set is
            // destroyed below.
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!name.isEmpty() && !name.startsWith(u'.')) out << name;
        }
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // Names that differ just in case are ordered by their exact spelling, so the survivor does not
    // depend on fontconfig's order: of "Arial" and "ARIAL", the second sorts first and is kept.
    // The sort also makes such names neighbours, which std::unique needs.
    const auto less = [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(out.begin(), out.end(), less);
    out.erase(std::unique(out.begin(), out.end(),
                          [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
              out.end());
    return out;
}

// ---------------------------------------------------------------- drawings

CZlFont* _kGetZlBaseFont(CZlBase* base) {
    return base ? &base->theZlFont() : nullptr;
}

// The result is an index in the drawing's list, not the global g, except that a g of 0 or below is
// returned as it is. With sm_cnStroke 3, a g of 2 adds the name as a stroke font and a g of 3 as
// TrueType.
int CZlBase::ckFindFont(const QString& name) {
    const int g = kFindFont(name);
    if (g <= 0) return g;
    return theZlFont().ckGetFontID(name, 1, g >= CZlFont::sm_cnStroke ? 1 : 0);
}

// Uses cxGetFontID, so with add 0 a missing name gives -1, where _ZlFont_G2L would add it.
int CZlBase::ckFontG2L(int16_t global, int add) {
    if (global == 0) return 0;
    return theZlFont().cxGetFontID(kGlobalGetFontName(global), add, global >= CZlFont::sm_cnStroke ? 1 : 0);
}

int CZlBase::ckFontL2G(int16_t local) {
    return _ZlFont_L2G(this, local);
}

// Passes add 0, so the global table does not grow for a name known just to the drawing.
int _ZlFont_L2G(CZlBase* base, int local) {
    if (local == 0) return 0;
    const CZlFont* list = _kGetZlBaseFont(base);
    if (!list) return 0;
    return kGlobalGetFont()->ckGetFontID(list->ckGetFontName(local), 0, 1);
}

int _ZlFont_G2L(CZlBase* base, int global) {
    if (global == 0) return 0;
    CZlFont* list = _kGetZlBaseFont(base);
    if (!list) return 0;
    return list->ckGetFontID(kGlobalGetFontName(global), 1, 1);
}

// The factor is returned even when font is null.
double CZlBase::ckScaleFont(_CZlFont* font) {
    double s = 1.0;
    ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    if (s != 1.0 && font) font->ckScaleFont(s);
    return s;
}

// Replaces the record's global index with the drawing's. Call it once per record: a second call
// would take the drawing index for a global one.
int CZlEntGrp::_ckOnIncZlEntWithFont(_CZlFont* rec) {
    CZlBase* base = thisDbBase();
    if (!rec || !base || rec->m_iFont == 0) return 0;
    rec->m_iFont = base->theZlFont().ckGetFontID(kGlobalGetFontName(rec->m_iFont), 1, 1);
    return 1;
}
