#include "db/text/font_subst.h"

#include "db/text/font_table.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

namespace {

// Installed families that stand in for the Windows faces, best first.
const QStringList& gothic() {
    static const QStringList l{"IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "TakaoGothic", "VL Gothic"};
    return l;
}
const QStringList& pgothic() {
    static const QStringList l{"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "TakaoPGothic", "VL PGothic"};
    return l;
}
const QStringList& mincho() {
    static const QStringList l{"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};
    return l;
}
const QStringList& pmincho() {
    static const QStringList l{"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoPMincho"};
    return l;
}

struct Face {
    const char* name; // UTF-8
    const QStringList& (*subs)();
};

// The Japanese faces of drawings and their Latin spellings, then the faces the PDF writer
// names for Korean, simplified and traditional Chinese texts (serif for the Mincho kind).
const Face kFaces[] = {
    {"ＭＳ ゴシック", gothic}, {"ＭＳ Ｐゴシック", pgothic},
    {"ＭＳ 明朝", mincho},     {"ＭＳ Ｐ明朝", pmincho},
    {"MS Gothic", gothic},     {"MS PGothic", pgothic},
    {"MS Mincho", mincho},     {"MS PMincho", pmincho},
    {"Batang", mincho},        {"Malgun Gothic", gothic},
    {"SimSun", mincho},        {"SimHei", gothic},
    {"MingLiU", mincho},       {"Microsoft JhengHei", gothic},
};

bool guiRunning() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

const Face* findFace(const QString& face) {
    for (const Face& f : kFaces)
        if (face.compare(QString::fromUtf8(f.name), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

} // namespace

int kInstallFontSubstitutions() {
    static bool done = false;
    if (done) return 1;
    if (!guiRunning()) return 0;
    for (const Face& f : kFaces)
        QFont::insertSubstitutions(QString::fromUtf8(f.name), f.subs());
    done = true;
    return 1;
}

namespace {

// Whether fontconfig lists a scalable font of the family (any of its names, letter case and
// blanks ignored), asked once per name.
bool installed(const QString& family) {
    static std::mutex lock;
    static QHash<QString, bool> known;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = known.constFind(family); it != known.constEnd()) return *it;
    bool found = false;
    if (!family.isEmpty() && FcInit()) {
        const QByteArray name = family.toUtf8();
        FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, name.constData(), FC_SCALABLE,
                                            FcTypeBool, FcTrue, nullptr);
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
        FcFontSet* fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
        found = fonts && fonts->nfont > 0;
        if (fonts) FcFontSetDestroy(fonts);
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
    }
    known.insert(family, found);
    return found;
}

} // namespace

QString kResolveFontFace(const QString& name) {
    // A vertical face ("@ＭＳ ゴシック") is its horizontal face turned.
    const QString face = name.startsWith(u'@') ? name.mid(1) : name;
    if (installed(face)) return face;
    if (const Face* f = findFace(face))
        for (const QString& s : f->subs())
            if (installed(s)) return s;
    return QString();
}

QStringList kSubstitutedFaces() {
    // The installed families as fontconfig lists them, so that programs with and without a
    // GUI application list the same faces.
    const QStringList installed = kInstalledFontFamilies();
    const auto has = [&](const QString& family) { return installed.contains(family, Qt::CaseInsensitive); };
    QStringList out;
    for (const Face& f : kFaces) {
        const QString name = QString::fromUtf8(f.name);
        if (has(name) || std::any_of(f.subs().begin(), f.subs().end(), has)) out << name;
    }
    return out;
}
