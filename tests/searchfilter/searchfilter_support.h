/*
 * Builds small drawings in memory and turns them into the bytes of a file. A test passes drawing a
 * function that fills a new database through the other helpers, and gets it back written at the
 * wanted revision. The test may then damage the bytes before writeFile puts them on disk.
 */
#pragma once
// Drawings for the search filter's tests, written by the database's writer.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/atext.h"
#include "platform/file.h"
#include "tests/support/native_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace filttest {

inline void addProps(CZlProp& p, const std::vector<std::pair<QString, QString>>& items) {
    for (const auto& [n, v] : items)
        p.ckAddItem(reinterpret_cast<const char16_t*>(n.utf16()), reinterpret_cast<const char16_t*>(v.utf16()));
}

// Copies at most kTextMax units and writes no final zero, so the field must be zeroed beforehand,
// and a shorter text would leave the tail of a longer one.
inline void setText(char16_t* field, const QString& s) {
    for (int i = 0; i < s.size() && i < CZlFileAtt::kTextMax; ++i) field[i] = s[i].unicode();
}

// The file bytes of a drawing built by fill, written at the revision.
inline QByteArray drawing(const std::function<void(CZlBase&)>& fill, int revision = 20) {
    CZlBase db(1);
    fill(db);
    return tvtest::nativeBytes(db, revision);
}

inline CZlSymb* symbol(CZlEntGrp* g, const QString& name, const std::vector<std::pair<QString, QString>>& props = {}) {
    auto* s = new CZlSymb();
    s->m_strName = name;
    if (!props.empty()) {
        s->m_pProp = std::make_unique<CZlProp>();
        addProps(*s->m_pProp, props);
    }
    g->ckInc(s, 1, 0, nullptr);
    return s;
}

inline CZlAText* text(CZlEntGrp* g, const QString& t) {
    auto* e = new CZlAText(_CZlEntAttr(), {0, 0}, _CZlFont(), t);
    g->ckInc(e, 1, 0, nullptr);
    return e;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as a failure too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

using tvtest::entitySection;

} // namespace filttest
