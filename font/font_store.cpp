#include "font/font_store.h"

#include "font/stroke_font.h"
#include "font/tsf_format.h"
#include "platform/codepage.h"
#include "platform/width.h"

#include <QDir>
#include <QFileInfo>

namespace tvfont {

FontStore::FontStore() = default;
FontStore::~FontStore() = default;

FontStore& FontStore::instance() {
    static FontStore store;
    return store;
}

int FontStore::setFontDirPath(const QString& folder) {
    if (folder.isEmpty()) return 0;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QString found;
    const QString exact = QString::fromUtf16(kDefaultFontFile);
    if (QFileInfo(prefix + exact).isFile()) {
        found = exact;
    } else {
        // File names from Windows installs may differ in case only.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& f : files) {
            if (f.compare(exact, Qt::CaseInsensitive) == 0) {
                found = f;
                break;
            }
        }
    }
    if (found.isEmpty() || !found.endsWith(u".tsf", Qt::CaseInsensitive)) return 0;

    // A later call replaces the list; loaded fonts stay alive for the arrays handed out.
    for (auto& f : m_fonts) m_retired.push_back(std::move(f));
    m_fonts.clear();
    m_entries.clear();
    m_folder = folder;
    m_entries.push_back(Entry{0, found, false});
    return 1;
}

const FontStore::Entry* FontStore::entry(int id) const {
    for (const Entry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

QString FontStore::fullPath(const Entry& e) const {
    return m_folder.endsWith(u'/') ? m_folder + e.fileName : m_folder + u'/' + e.fileName;
}

int FontStore::fontId(const QString& path) const {
    for (const Entry& e : m_entries)
        if (fullPath(e).compare(path, Qt::CaseInsensitive) == 0) return e.id;
    return 0;
}

bool FontStore::fontPath(int id, QString* path) const {
    const Entry* e = entry(id);
    if (!e) return false;
    *path = fullPath(*e);
    return true;
}

bool FontStore::fontName(int id, QString* name) const {
    const Entry* e = entry(id);
    if (!e) return false;
    *name = QFileInfo(e->fileName).completeBaseName().toLower();
    return true;
}

const StrokeGlyph* FontStore::glyph(int id, int code) {
    const Entry* e = entry(id);
    if (!e) return nullptr;
    StrokeFont* font = nullptr;
    for (const auto& f : m_fonts)
        if (f->id() == id) font = f.get();
    if (!font) {
        std::unique_ptr<StrokeFont> loaded = StrokeFont::load(id, fullPath(*e));
        if (!loaded) return nullptr; // stays unloaded; a later call tries again
        font = loaded.get();
        m_fonts.push_back(std::move(loaded));
        for (Entry& x : m_entries)
            if (x.id == id) x.loaded = true;
    }
    if (!tsfIsDoubleByteCode(code)) {
        code = fullWidthCode(uint8_t(code & 0xFF));
        if (code == 0) return nullptr;
    }
    return font->glyph(code, tsfCellOfCode(code));
}

void FontStore::reset() {
    m_folder.clear();
    m_entries.clear();
    m_fonts.clear();
    m_retired.clear();
}

int fullWidthCode(uint8_t byte) {
    const char b = char(byte);
    const QString text = plat::toUnicode(QByteArrayView(&b, 1));
    if (text.size() != 1) return 0;
    const char16_t full = plat::toFullWidthChar(char16_t(text.at(0).unicode()));
    const QByteArray bytes = plat::fromUnicode(QStringView(&full, 1));
    if (bytes.size() != 2) return 0; // unchanged, or no double-byte form in the code page
    const int code = (uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]);
    return tsfIsDoubleByteCode(code) ? code : 0;
}

void resetFontStoreForTests() { FontStore::instance().reset(); }

} // namespace tvfont
