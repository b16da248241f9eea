#include "db/text/font_global.h"

#include "db/text/font_subst.h"
#include "db/text/font_table.h"
#include "font/tv_font.h"

namespace {

CZlFont& tableFontGlobal() {
    static CZlFont t;
    return t;
}

// Every installed scalable family, then the substituted Windows faces not listed; the same
// with and without a GUI application.
void addTrueTypeFamilies(CZlFont& t) {
    kInstallFontSubstitutions();
    for (const QString& f : kInstalledFontFamilies()) t.ckAddFont(f, CZlFont::KIND_TRUETYPE);
    for (const QString& f : kSubstitutedFaces())
        if (t.cxGetFontID(f, 0, 1) < 0) t.ckAddFont(f, CZlFont::KIND_TRUETYPE);
}

} // namespace

int kGlobalInitFont(const char16_t* folder) {
    CZlFont& t = tableFontGlobal();
    t.m_names.clear();
    t.m_kinds.clear();
    const int n = TvSetFontDirPath(folder);
    CZlFont::sm_cnStroke = n > 0 ? n : 0;
    if (n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        char16_t name[1024] = {};
        TvGetFontName(i, name);
        t.ckAddFont(QString::fromUtf16(name), CZlFont::KIND_STROKE);
    }
    t.ckSetAllFontCn(n);
    addTrueTypeFamilies(t);
    return 1;
}

CZlFont* kGlobalGetFont() {
    return &tableFontGlobal();
}

int kGlobalGetAllFontCn() {
    return tableFontGlobal().ckGetAllFontCn();
}

QString kGlobalGetFontName(int i) {
    return tableFontGlobal().ckGetFontName(i);
}

int kGlobalGetFontID(const QString& name) {
    return tableFontGlobal().ckGetFontID(name, 0, 1);
}

int kFindFont(const QString& name) {
    return tableFontGlobal().ckFindFont(name);
}

void _kGlobalResetFont() {
    tableFontGlobal().m_names.clear();
    tableFontGlobal().m_kinds.clear();
    CZlFont::sm_cnStroke = 0;
}
