/*
 * Measures text and turns it into painter outlines straight from font files. A face name is
 * matched by fontconfig to a file, FreeType opens that file once, and the resulting metrics stay
 * in design units until a caller gives a pixel size. Opened faces are shared through a table by
 * file, and a second table remembers the answer for each requested name and style. FreeType calls
 * on a face run under one library lock, which is not recursive, so helpers that take it must be
 * called before it is held. A character missing from a face is measured and drawn from a fallback
 * face found through the list stored on the face.
 */
#include "db/text/face_metrics.h"

#include "db/text/font_subst.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

struct CFaceMetrics::Face {
    FT_Face face = nullptr;
};

namespace {

// A local static, so the mutex comes into being at the first call and the order of creation, and
// thus of destruction, can be chosen by calling it early.
std::mutex& libraryLock() {
    static std::mutex m;
    return m;
}

// The process's FreeType library (kept until exit).
FT_Library library() {
    // A failed start leaves null for the rest of the process and is not tried again, so callers
    // test the result before opening a face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

using FileChoice = CFaceMetrics::File;

// A scalable font of a family, weight and slant, with fontconfig's substitutions; the caller
// destroys it. Null when it cannot be made.
FcPattern* patternOf(const QString& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps must run before matching or sorting: the first applies the
    // configured family rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// The file fontconfig matches for a family, weight and slant (another family's when the family
// is not installed).
bool matchFile(const QString& family, bool bold, bool italic, FileChoice* out) {
    FcPattern* pattern = patternOf(family, bold, italic);
    if (!pattern) return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool ok = false;
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    // Asking for a scalable font is only a preference to the matcher, so the result is checked
    // again. A match that doesn't state the property is accepted; one that says it is not scalable
    // fails.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        (FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable)) {
        out->path = QString::fromUtf8(reinterpret_cast<const char*>(file));
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out->index = index;
        ok = true;
    }
    FcPatternDestroy(match);
    return ok;
}

// Rounds halves upward, also below zero: 7.5 gives 8 and -2.5 gives -2.
int roundPx(double v) { return int(std::floor(v + 0.5)); }

} // namespace

CFaceMetrics::~CFaceMetrics() {
    if (m_face && m_face->face) {
        // A FreeType library object may not be used from several threads at once, and closing a
        // face changes it, so the lock is needed here too.
        std::lock_guard<std::mutex> guard(libraryLock());
        FT_Done_Face(m_face->face);
    }
}

namespace {

// Faces by file, kept for the process (each file opened once).
std::mutex& tableLock() {
    static std::mutex m;
    return m;
}
// Callers hold tableLock() while they use the table. Entries are not removed, which keeps the
// plain pointers handed out by ckFind and fallbackFor valid.
QHash<QString, std::shared_ptr<CFaceMetrics>>& byFile() {
    static QHash<QString, std::shared_ptr<CFaceMetrics>> h;
    return h;
}

// The files fontconfig would fall back to for a family, best first (characters a face lacks
// are drawn from the first of them that has the character).
std::vector<FileChoice> fallbackFiles(const QString& family, bool bold, bool italic) {
    std::vector<FileChoice> out;
    FcPattern* pattern = patternOf(family, bold, italic);
    if (!pattern) return out;
    FcResult result = FcResultNoMatch;
    // The trim argument (FcTrue) drops fonts that add no characters beyond those ahead of them in
    // the order.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    // A null set gives an empty list. The limit of 32 bounds how many files a search for a rare
    // character may have to open.
    for (int i = 0; set && i < set->nfont && out.size() < 32; ++i) {
        FcChar8* file = nullptr;
        FcBool scalable = FcTrue;
        FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
        if (!scalable || FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        out.push_back({QString::fromUtf8(reinterpret_cast<const char*>(file)), index});
    }
    if (set) FcFontSetDestroy(set);
    return out;
}

} // namespace

std::shared_ptr<CFaceMetrics> CFaceMetrics::open(const QString& path, int index) {
    // The index is part of the key because one collection file holds several faces: index 1 of
    // a.ttc becomes "a.ttc#1".
    const QString fileKey = path + u'#' + QString::number(index);
    {
        std::lock_guard<std::mutex> guard(tableLock());
        if (auto it = byFile().constFind(fileKey); it != byFile().constEnd()) return *it;
    }
    std::shared_ptr<CFaceMetrics> made;
    {
        std::lock_guard<std::mutex> ftGuard(libraryLock());
        FT_Face ft = nullptr;
        const QByteArray name = QFile::encodeName(path);
        if (!library() || FT_New_Face(library(), name.constData(), index, &ft) != 0 || !ft) return nullptr;
        // Bitmap-only faces are turned away because all later arithmetic divides by the units per
        // em.
        if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
            FT_Done_Face(ft);
            return nullptr;
        }
        made.reset(new CFaceMetrics);
        made->m_face = std::make_unique<Face>();
        made->m_face->face = ft;
        made->m_family = QString::fromUtf8(ft->family_name ? ft->family_name : "");
        made->m_unitsPerEm = ft->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        // FreeType marks an absent OS/2 table with version 0xFFFF. The Windows ascent and descent
        // are both positive distances, so they add up to the height.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            made->m_height = double(os2->usWinAscent) + os2->usWinDescent;
            made->m_ascent = os2->usWinAscent;
        } else {
            // Here the descender is normally negative, so it is subtracted: 800 and -200 give a
            // height of 1000.
            made->m_height = double(ft->ascender) - ft->descender;
            made->m_ascent = ft->ascender;
        }
        if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) made->m_averageWidth = os2->xAvgCharWidth;
        // One slot for each UTF-16 code unit, so any char16_t is a valid index. -1 means not
        // measured yet.
        made->m_advance.reset(new std::atomic<int32_t>[65536]);
        for (int i = 0; i < 65536; ++i) made->m_advance[i].store(-1, std::memory_order_relaxed);
    }
    // Must stay outside the block above, since advanceUnits takes the library lock itself. The
    // minimum of 1 keeps the average width positive.
    if (made->m_averageWidth <= 0) made->m_averageWidth = std::max(1, made->advanceUnits(u'x'));
    // Declared after made, so this lock is released before a losing duplicate is destroyed and its
    // destructor takes the library lock.
    std::lock_guard<std::mutex> guard(tableLock());
    // Another thread may have opened it meanwhile: one face a file.
    if (auto it = byFile().constFind(fileKey); it != byFile().constEnd()) return *it;
    byFile().insert(fileKey, made);
    return made;
}

// Returns null when no usable file is found. The name lock is held throughout, so two threads
// asking for the same face do not both search for it.
const CFaceMetrics* CFaceMetrics::ckFind(const QString& face, bool bold, bool italic) {
    // Made before the tables below, so that they outlive the faces they close at exit.
    libraryLock();
    tableLock();
    byFile();
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<CFaceMetrics>> byName;
    // The separator keeps the style digits apart from the name: bold upright ABC ends in "10",
    // plain italic in "01".
    const QString key = face + u'\x1f' + QChar(u'0' + int(bold)) + QChar(u'0' + int(italic));
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = byName.constFind(key); it != byName.constEnd()) return it->get();

    // The family to look for: the face itself, or the installed substitute of a Windows face.
    const QString plain = kIsVerticalFace(face) ? face.mid(1) : face;
    QString family = kResolveFontFace(plain);
    if (family.isEmpty()) family = plain;
    FileChoice choice;
    std::shared_ptr<CFaceMetrics> made;
    if (FcInit() && library() && matchFile(family, bold, italic, &choice)) {
        made = open(choice.path, choice.index);
        if (made) {
            std::lock_guard<std::mutex> fb(made->m_lock);
            // Several names can lead to the same file and so to the same object; the first one to
            // arrive sets its fallback list and later ones leave it.
            if (!made->m_fallbacksKnown) {
                made->m_fallbacks = fallbackFiles(family, bold, italic);
                made->m_fallbacksKnown = true;
            }
        }
    }
    // A null result is stored as well, so a face that cannot be found costs only one search.
    byName.insert(key, made);
    return made.get();
}

bool CFaceMetrics::hasChar(char16_t ch) const {
    // Half of a surrogate pair is not a character by itself, so it counts as missing without
    // asking the font.
    if (QChar::isSurrogate(ch)) return false;
    std::lock_guard<std::mutex> guard(libraryLock());
    return FT_Get_Char_Index(m_face->face, ch) != 0;
}

const CFaceMetrics* CFaceMetrics::fallbackFor(char16_t ch) const {
    std::vector<FileChoice> files;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Copied so that m_lock is not held while files are opened and searched.
        files = m_fallbacks;
    }
    for (const FileChoice& f : files) {
        const std::shared_ptr<CFaceMetrics> m = open(f.path, f.index);
        // The list can contain this very face. Comparing pointers is enough to skip it because the
        // table keeps one object for each file.
        if (m && m.get() != this && m->hasChar(ch)) return m.get();
    }
    return nullptr;
}

int32_t CFaceMetrics::advanceUnits(char16_t ch) const {
    std::atomic<int32_t>& slot = m_advance[ch];
    int32_t v = slot.load(std::memory_order_relaxed);
    if (v >= 0) return v;
    if (!hasChar(ch) && !QChar::isSurrogate(ch)) {
        // A character the face lacks takes the advance of the fallback face that draws it, in
        // this face's units.
        if (const CFaceMetrics* other = fallbackFor(ch)) {
            // The other face has the character, so this call does not search further. An advance
            // of 500 in an em of 1000 becomes 1024 in an em of 2048.
            v = int32_t(std::lround(other->advanceUnits(ch) * m_unitsPerEm / other->m_unitsPerEm));
            slot.store(v, std::memory_order_relaxed);
            return v;
        }
    }
    std::lock_guard<std::mutex> guard(libraryLock());
    FT_Fixed adv = 0;
    // Lone surrogates and characters no face has: the missing-glyph box.
    const FT_UInt glyph = QChar::isSurrogate(ch) ? 0 : FT_Get_Char_Index(m_face->face, ch);
    if (FT_Get_Advance(m_face->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    // Kept at zero or above, because a negative value in the slot would read as not measured.
    v = int32_t(std::clamp<FT_Fixed>(adv, 0, 1 << 30));
    slot.store(v, std::memory_order_relaxed);
    return v;
}

int CFaceMetrics::advancePx(char16_t ch, int pixelSize, int stretch) const {
    // The stretch is a percentage: 1024 units of a 2048 em at 20 pixels give 10 at stretch 100 and
    // 5 at stretch 50.
    return roundPx(advanceUnits(ch) * double(pixelSize) * stretch / (100.0 * m_unitsPerEm));
}

int CFaceMetrics::heightPx(int pixelSize) const { return roundPx(m_height * pixelSize / m_unitsPerEm); }

int CFaceMetrics::averageCharWidthPx(int pixelSize) const {
    return roundPx(m_averageWidth * pixelSize / m_unitsPerEm);
}

int CFaceMetrics::ascentPx(int pixelSize) const { return roundPx(m_ascent * pixelSize / m_unitsPerEm); }

namespace {

// Outline decomposition into a painter path, design units scaled and y turned down.
struct PathSink {
    QPainterPath* path;
    double sx, sy, dx;
    // With both scales 0.01 and dx 12, the font point (500, 700) lands at (17, -7), above the
    // baseline at y 0.
    QPointF at(const FT_Vector* v) const { return {dx + v->x * sx, -v->y * sy}; }
};
int moveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<PathSink*>(user);
    // FreeType starts each contour with a move and sends no closing call, so the previous contour
    // is closed here and the last one after the decomposition.
    s->path->closeSubpath();
    s->path->moveTo(s->at(to));
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<PathSink*>(user);
    s->path->lineTo(s->at(to));
    return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<PathSink*>(user);
    s->path->quadTo(s->at(c), s->at(to));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<PathSink*>(user);
    s->path->cubicTo(s->at(c1), s->at(c2), s->at(to));
    return 0;
}

} // namespace

QPainterPath CFaceMetrics::outlinePath(QStringView text, int pixelSize, int stretch) const {
    QPainterPath path;
    double pen = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // A character the face lacks is drawn from its fallback face, at the same em.
        const CFaceMetrics* from = this;
        // Looked up before the lock below, which hasChar and fallbackFor both take. For a
        // surrogate no fallback is found, so this face draws its missing-glyph box.
        if (!hasChar(c))
            if (const CFaceMetrics* other = fallbackFor(c)) from = other;
        {
            // Held until the outline has been read, since a face has one glyph slot and another
            // load would overwrite it.
            std::lock_guard<std::mutex> guard(libraryLock());
            FT_Face face = from->m_face->face;
            const double fy = pixelSize / from->m_unitsPerEm, fx = fy * stretch / 100.0;
            const FT_UInt glyph = QChar::isSurrogate(c) ? 0 : FT_Get_Char_Index(face, c);
            // A glyph that fails to load or has no outline adds nothing to the path, but the pen
            // still moves on by its advance.
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
                PathSink sink{&path, fx, fy, pen};
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
                path.closeSubpath();
            }
        }
        // Each step is a whole number of pixels, so the glyph positions agree with the sum of
        // advancePx over the text.
        pen += advancePx(c, pixelSize, stretch);
    }
    return path;
}
