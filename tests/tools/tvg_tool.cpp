// tvg_tool: saves and opens native drawing files until the application does.
//
//   tvg_tool write FILE [ENTITIES [REVISION]]  saves the sample drawing with ENTITIES more
//                                              entities (default 0) as REVISION (default 20)
//   tvg_tool read FILE                         opens a file and prints what it holds
//   tvg_tool preview FILE PNG                  saves the preview stored in a file as a PNG
//
// Files are read whole, only when they are regular files of at most 1 GiB. The exit status
// is 0 on success, 1 when the file cannot be read or written (or the reader ran out of
// memory: "read: no memory"), 2 for a wrong command line, 3 when the tool's own memory ran
// out.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/head_io.h"
#include "db/file/native/container.h"
#include "platform/file.h"
#include "platform/regular_file.h"
#include "tests/tools/tvg_sample.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <map>
#include <memory>
#include <new>

namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;

int usage() {
    std::fputs("usage: tvg_tool write FILE [ENTITIES [REVISION]] | read FILE | preview FILE PNG\n", stderr);
    return 2;
}

void out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// The file's bytes, when it is a regular file within the limit.
bool load(const QString& path, QByteArray& bytes) {
    const plat::ReadStatus st = plat::readRegularFile(path, kMaxFileBytes, &bytes);
    if (st == plat::ReadStatus::Ok) return true;
    const char* why = st == plat::ReadStatus::Missing      ? "no such file"
                      : st == plat::ReadStatus::NotRegular ? "not a regular file"
                      : st == plat::ReadStatus::TooLarge   ? "too large"
                                                           : "cannot be read";
    std::fprintf(stderr, "tvg_tool: %s: %s\n", path.toLocal8Bit().constData(), why);
    return false;
}

int write(const QString& path, int entities, int revision) {
    CZlBase db(1);
    tvgsample::fill(db, entities);
    db.m_iRevTarget = revision;
    try {
        plat::CFile file(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
        plat::CArchive ar(&file, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        file.Close();
    } catch (const plat::CException&) {
        std::fprintf(stderr, "tvg_tool: %s: cannot be written\n", path.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// A size field of /proc/self/status in kB (VmSize, VmPeak); 0 when unknown.
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

int read(const QString& path) {
    QByteArray bytes;
    if (!load(path, bytes)) return 1;
    // The address space in use before and at most during the read (for runs under a limit).
    out(QStringLiteral("memory before read: %1 kB").arg(statusKb("VmSize")));
    plat::CMemFile file(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    plat::CArchive ar(&file, plat::CArchive::load);
    CZlBase db(1);
    int ok = 0;
    try {
        ok = db.ckRead(ar, 1, 3, 1);
    } catch (const plat::CMemoryException&) {
        out(QStringLiteral("read: no memory"));
        out(QStringLiteral("entities: %1").arg(db.thisEntGrpRoot()->ckGetEntCn()));
        return 1;
    }
    out(QStringLiteral("read: %1").arg(ok ? "ok" : "failed"));
    out(QStringLiteral("peak memory: %1 kB").arg(statusKb("VmPeak")));
    const char* text = CZlHead::s_ckRevisionNumToStr(db.m_iRevFile);
    out(QStringLiteral("revision: %1 %2").arg(db.m_iRevFile).arg(text ? text : "?"));
    for (const ZlFileTag& t : db.m_tag.m_items)
        out(QStringLiteral("section %1: offset %2 length %3").arg(t.m_wId).arg(t.m_dwOffset).arg(t.m_dwLength));
    if (!ok) return 1;
    const CZlFileAtt& att = db.theZlFileAtt();
    out(QStringLiteral("project: ") + zlhead::unitsText(att.m_szProject, CZlFileAtt::kTextMax + 1));
    out(QStringLiteral("drawing: ") + zlhead::unitsText(att.m_szName, CZlFileAtt::kTextMax + 1));
    int named = 0;
    for (const CZlLayer& l : db.ckGetCZlPicInfo()->m_layers) named += l.m_szName[0] ? 1 : 0;
    out(QStringLiteral("named layers: %1").arg(named));
    out(QStringLiteral("properties: %1").arg(db.theZlProp().ckGetCn()));
    double scale = 0;
    char scaleText[12] = {};
    db.ckGetCZlEnv()->ckGetPScale(&scale, scaleText);
    out(QStringLiteral("paper scale: %1").arg(QString::fromLatin1(scaleText)));
    CZlEntGrp* root = db.thisEntGrpRoot();
    out(QStringLiteral("entities: %1").arg(root->ckGetEntCn()));
    std::map<int, int> byType;
    for (int i = 0; i < root->ckGetEntCn(); ++i) ++byType[root->ckGetEntAt(i)->ckType()];
    for (const auto& [type, n] : byType) out(QStringLiteral("type %1: %2").arg(type).arg(n));
    return 0;
}

int preview(const QString& path, const QString& png) {
    QByteArray bytes;
    if (!load(path, bytes)) return 1;
    plat::CMemFile file(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    CZlTag tag;
    ZlFileTag item;
    const int w = zlnative::kPreviewWidth, h = zlnative::kPreviewHeight, stride = (w + 3) / 4 * 4;
    const uint64_t need = uint64_t(zlnative::kPreviewInfoBytes) + uint64_t(stride) * h;
    if (!tag.ckRead(&file) || !tag.ckGetTagItem(CZlTag::TAG_BITMAP, &item) || item.m_dwLength != need ||
        uint64_t(item.m_dwOffset) + need > uint64_t(bytes.size())) {
        std::fprintf(stderr, "tvg_tool: %s: no preview\n", path.toLocal8Bit().constData());
        return 1;
    }
    const auto* p = reinterpret_cast<const BYTE*>(bytes.constData()) + item.m_dwOffset;
    if (plat::getLE32(p + 4) != uint32_t(w) || plat::getLE32(p + 8) != uint32_t(h) || plat::getLE16(p + 14) != 8) {
        std::fprintf(stderr, "tvg_tool: %s: preview of another form\n", path.toLocal8Bit().constData());
        return 1;
    }
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) {
        const BYTE* e = p + 40 + 4 * i;
        table.append(qRgb(e[2], e[1], e[0]));
    }
    image.setColorTable(table);
    const BYTE* pixels = p + zlnative::kPreviewInfoBytes;
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels + size_t(h - 1 - y) * size_t(stride), w, image.scanLine(y));
    if (!image.save(png, "PNG")) {
        std::fprintf(stderr, "tvg_tool: %s: cannot be written\n", png.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    // The library's start: angle tables and drawing colours (no stroke fonts are needed).
    kZilLoadEnv(u"", 0);
    const QString cmd = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (cmd == QLatin1String("write") && argc <= 5) {
        bool ok1 = true, ok2 = true;
        const int entities = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt(&ok1) : 0;
        const int revision = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt(&ok2) : CZlHead::kCurRevision;
        if (!ok1 || !ok2 || entities < 0 || entities > 10000000 || revision < 1 || revision > CZlHead::kCurRevision)
            return usage();
        return write(path, entities, revision);
    }
    if (cmd == QLatin1String("read") && argc == 3) {
        try {
            return read(path);
        } catch (const std::bad_alloc&) {
            // The tool's own memory (the file's bytes, its output) ran out, not the reader's.
            std::fputs("tvg_tool: no memory outside the reader\n", stderr);
            return 3;
        }
    }
    if (cmd == QLatin1String("preview") && argc == 4) return preview(path, QString::fromLocal8Bit(argv[3]));
    return usage();
}
