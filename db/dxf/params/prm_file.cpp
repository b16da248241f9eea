// Parameter files: one "KEY=value" line per option slot, code page 932, CR LF.

#include "db/dxf/params/conv_prms.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// A UTF-16 little-endian file after its mark FF FE (more than 3 bytes), else code page 932.
QString decodeFileText(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() > 3 && b[0] == 0xFF && b[1] == 0xFE) {
        QString text((bytes.size() - 2) / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(b[2 + 2 * i] | (b[3 + 2 * i] << 8)));
        return text;
    }
    return plat::toUnicode(bytes);
}

// Slot of a key, -1 for an unknown one.
int slotOfKey(QStringView key) {
    static const QHash<QString, int> keySlots = [] {
        QHash<QString, int> h;
        for (int slot = 0; slot < kDxfPrmSlotCn; ++slot)
            h.insert(kDxfPrmKey(slot), slot);
        h.insert(QStringLiteral("DXFOUTZADDIMSWITCH"), 145);
        return h;
    }();
    return keySlots.value(key.toString(), -1);
}

[[noreturn]] void throwFileError(int cause, int osError, const QString& name) {
    throw plat::CFileException(cause, osError, name);
}

} // namespace

void CZlDxfConvPrms::ckReadParamLines(const QString& text) {
    m_aValues.clear();
    m_aValues.resize(kDxfPrmSlotCn);
    // 1 when the line was the end mark.
    auto takeLine = [this](QStringView line) {
        if (line == u"$EOF") {
            m_aValues[kDxfPrmSlotCn - 1] = QStringLiteral("$EOF");
            return true;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) return false;
        const int slot = slotOfKey(line.first(eq));
        if (slot >= 0) m_aValues[slot] = line.sliced(eq + 1).toString();
        return false;
    };
    const QStringView all(text);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = all.indexOf(u"\r\n", start);
        if (end < 0) break;
        if (takeLine(all.sliced(start, end - start))) return;
        start = end + 2;
    }
    // The text after the last line end counts only when it is longer than 2 characters.
    if (all.size() - start > 2) takeLine(all.sliced(start));
}

QByteArray CZlDxfConvPrms::ckParamFileBytes() const {
    QByteArray bytes;
    for (int slot = 0; slot < kDxfPrmSlotCn; ++slot) {
        if (slot == 80 && m_in.m_strInPaperSpaceName.isEmpty()) continue;
        QString line = kDxfPrmKey(slot);
        if (slot != kDxfPrmSlotCn - 1) line += u'=' + slotText(slot);
        line += u'\n';
        // Written as text: every line feed becomes CR LF.
        bytes += plat::fromUnicode(line).replace("\n", "\r\n");
    }
    return bytes;
}

int CZlDxfConvPrms::ckLoadParamFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(u"PRW", Qt::CaseInsensitive) != 0 && suffix.compare(u"PRX", Qt::CaseInsensitive) != 0 &&
        suffix.compare(u"PRY", Qt::CaseInsensitive) != 0)
        return 0;
    m_strParamFile = path;

    QByteArray bytes;
    QString text;
    switch (plat::readRegularFile(path, kDxfPrmFileMax, &bytes)) {
    case plat::ReadStatus::Ok:
        text = decodeFileText(bytes);
        break;
    case plat::ReadStatus::Missing:
        break; // read as an empty text
    default:
        return 0; // a folder, pipe or device, an over-long or unreadable file
    }
    ckReadParamLines(text);

    if (!slotText(0).isEmpty()) m_nPrmVer = slotInt(0);
    if (slotText(134).isEmpty()) {
        // A file from before the colour options.
        m_bOutColorTypeDefaulted = 1;
        m_aValues[134] = QStringLiteral("COLOR_DEFAULT");
        static const char* const penColors[8] = {"1", "3", "2", "5", "6", "4", "7", "8"};
        for (int n = 0; n < 8; ++n)
            m_aValues[135 + n] = QString::fromLatin1(penColors[n]);
    }
    m_strComment = slotText(1);
    return ckConvDxfInPrsStringsToValue() && ckConvDxfOutPrsStringsToValue() ? 1 : 0;
}

int CZlDxfConvPrms::ckSaveParamFile(const QString& path) {
    m_aValues.clear();
    m_aValues.resize(kDxfPrmSlotCn);
    m_aValues[1] = m_strComment;
    if (!ckConvDxfInPrsValueToStrings() || !ckConvDxfOutPrsValueToStrings()) return 0;
    m_aValues[0] = QStringLiteral("2");
    const QByteArray bytes = ckParamFileBytes();

    // The old target stays whole until the new one is complete.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) throwFileError(plat::CFileException::badPath, ENOENT, path);
    plat::AtomicFile file(path);
    if (!file.open()) throwFileError(plat::CFileException::accessDenied, file.error(), path);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwFileError(plat::CFileException::diskFull, file.error(), path);
    return 1;
}
