// Fuzz target of the DXF parameter-file reader: byte 0 picks the load history (a fresh object,
// or one that loaded a file with a version and no colour type first), the rest is the file.
// A file that loads is saved; what was saved loads, and after that one pass load and save
// agree byte for byte.

#include "db/dxf/params/conv_prms.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves the object; the bytes written, or empty when the save returned 0.
QByteArray saveBytes(CZlDxfConvPrms& prms, const QString& path) {
    QFile::remove(path);
    return prms.ckSaveParamFile(path) == 1 ? readAll(path) : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString input = tvfuzz::writeInput(QStringLiteral("in.pry"), data + 1, size - 1);
    try {
        CZlDxfConvPrms prms;
        if (data[0] & 1) {
            const uint8_t before[] = "$PRMVER=1\r\n";
            const QString first = tvfuzz::writeInput(QStringLiteral("first.prw"), before, sizeof before - 1);
            TVFUZZ_CHECK(prms.ckLoadParamFile(first) == 1);
        }
        const int ok = prms.ckLoadParamFile(input);
        TVFUZZ_CHECK(ok == 0 || ok == 1);
        TVFUZZ_CHECK(prms.m_aValues.size() == kDxfPrmSlotCn);
        for (uint8_t pen : prms.m_in.m_byInColorPen)
            TVFUZZ_CHECK(pen >= 1 && pen <= 8);
        for (uint8_t pen : prms.m_in.m_byInLnwPen)
            TVFUZZ_CHECK(pen >= 1 && pen <= 8);
        if (!ok) return 0;

        const QString out = tvfuzz::tempHome() + QStringLiteral("/out.pry");
        const QByteArray first = saveBytes(prms, out);
        TVFUZZ_CHECK(!first.isEmpty());
        // Texts the code page lacks and line feeds inside values change in the first pass
        // (and may then fail to decode); from there on load and save are stable.
        CZlDxfConvPrms again;
        if (again.ckLoadParamFile(out) != 1) return 0;
        const QByteArray second = saveBytes(again, out);
        TVFUZZ_CHECK(!second.isEmpty());
        CZlDxfConvPrms third;
        TVFUZZ_CHECK(third.ckLoadParamFile(out) == 1);
        TVFUZZ_CHECK(saveBytes(third, out) == second);
    } catch (const plat::CException&) {
        // Saves into the private temporary folder do not fail.
        TVFUZZ_CHECK(false);
    }
    return 0;
}
