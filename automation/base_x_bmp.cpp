// The facade's bitmap files: the preview a drawing file carries, copied out without loading the
// drawing, and a rendering of the current group. Both are written whole through the atomic
// writer, so a failure leaves no empty or partial file.

#include "automation/base_x_parts.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/draw/dib_preview.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "res/zil_res.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

namespace {

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;
// The largest preview bits accepted (the usual preview has 12,648 bytes).
constexpr int64_t kMaxPreviewBits = 64LL << 20;

uint32_t bxU32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t bxU16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }

void bxPutU32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}
void bxPutU16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// The 14-byte file header: "BM", the file size, two reserved words, the offset of the bits.
void bxFileHeader(QByteArray& out, uint32_t fileSize, uint32_t bitsOffset) {
    bxPutU16(out, 19778);
    bxPutU32(out, fileSize);
    bxPutU16(out, 0);
    bxPutU16(out, 0);
    bxPutU32(out, bitsOffset);
}

// Reads exactly count bytes; false on a short read.
bool bxReadAll(plat::CFile& file, void* into, int64_t count) {
    return count == 0 || (count > 0 && file.Read(into, UINT(count)) == UINT(count));
}

// The preview of a drawing file as a whole BMP file; empty when the file has none that can be
// trusted: the header is checked against the tag's length before anything is allocated.
QByteArray bxPreviewBmp(const QString& path) {
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone | plat::CFile::typeBinary)) return {};
    try {
        CZlTag tags;
        ZlFileTag tag;
        if (!tags.ckRead(&file) || !tags.ckGetTagItem(CZlTag::TAG_BITMAP, &tag)) return {};
        const uint64_t length = file.GetLength();
        if (uint64_t(tag.m_dwOffset) + tag.m_dwLength > length || tag.m_dwLength < uint32_t(kInfoHeader)) return {};
        file.Seek(tag.m_dwOffset, plat::CFile::begin);
        BYTE info[kInfoHeader];
        if (!bxReadAll(file, info, kInfoHeader)) return {};
        const uint32_t headerSize = bxU32(info);
        const int32_t width = int32_t(bxU32(info + 4));
        const int32_t height = int32_t(bxU32(info + 8));
        const uint16_t bitCount = bxU16(info + 14);
        const uint32_t compression = bxU32(info + 16);
        const uint32_t sizeImage = bxU32(info + 20);
        const uint32_t colorsUsed = bxU32(info + 32);
        if (headerSize != uint32_t(kInfoHeader) || width <= 0 || height <= 0) return {};
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return {};
        int64_t colours = bitCount <= 8 ? (int64_t(1) << bitCount) : 0;
        if (colorsUsed != 0 && int64_t(colorsUsed) < colours) colours = colorsUsed;
        const int64_t bitsSize = compression != 0 && sizeImage != 0
                                     ? int64_t(sizeImage)
                                     : zldib::rowBytes(width, bitCount) * int64_t(height);
        if (bitsSize <= 0 || bitsSize > kMaxPreviewBits) return {};
        // Header, colour table and bits all lie inside the tag.
        if (kInfoHeader + 4 * colours + bitsSize > int64_t(tag.m_dwLength)) return {};
        const int64_t offset = kFileHeader + kInfoHeader + 4 * colours;
        QByteArray out;
        out.reserve(int(offset + bitsSize));
        bxFileHeader(out, uint32_t(offset + bitsSize), uint32_t(offset));
        out.append(reinterpret_cast<const char*>(info), kInfoHeader);
        const int64_t rest = 4 * colours + bitsSize;
        const qsizetype at = out.size();
        out.resize(at + qsizetype(rest));
        if (!bxReadAll(file, out.data() + at, rest)) return {};
        return out;
    } catch (const plat::CFileException&) {
        return {};
    }
}

PHResult bxPicBmp(PDispatch&, PArgs a, PVariant& r) {
    const QString& drawing = a[0].str;
    const QString& bmp = a[1].str;
    // A native drawing or symbol file by its extension, existing and not a folder.
    if (drawing.isEmpty() || bmp.isEmpty() || !IsZilDataFileType(drawing) || !IsZilDataFile(nullptr, drawing, 1, 0) ||
        !QFileInfo(drawing).isFile())
        return retBool(r, false);
    const QByteArray out = bxPreviewBmp(drawing);
    return retBool(r, !out.isEmpty() && plat::writeFileAtomic(bmp, out));
}

PHResult bxSaveBmp(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    CZlEntGrp* grp = self(d).thisEntGrp();
    if (!db || !grp || a[0].str.isEmpty()) return retBool(r, false);
    CZlEnv* env = db->ckGetCZlEnv();
    // Texts are drawn as texts while rendering; the mode bits go back exactly as they were.
    const DWORD textBits = env->m_dwFlag & DWORD(CZlEnv::F_TEXTMODE);
    env->kSetEnvTextMode(1);
    BYTE* header = nullptr;
    BYTE* bits = nullptr;
    std::unique_ptr<CZlDIBSection> dib = grp->ckDrawToDIB(a[1].i2, a[2].i2, 8, &header, &bits);
    env->m_dwFlag = (env->m_dwFlag & ~DWORD(CZlEnv::F_TEXTMODE)) | textBits;
    const std::unique_ptr<BYTE, decltype(&std::free)> block(header, &std::free);
    if (!dib || !header || !bits) return retBool(r, false);
    const int headerBytes = kInfoHeader + zldib::kPaletteSize;
    const uint32_t imageSize = uint32_t(dib->imageSize());
    const uint32_t offset = uint32_t(kFileHeader + headerBytes);
    QByteArray out;
    out.reserve(int(offset + imageSize));
    bxFileHeader(out, offset + imageSize, offset);
    out.append(reinterpret_cast<const char*>(header), headerBytes);
    out.append(reinterpret_cast<const char*>(bits), qsizetype(imageSize));
    return retBool(r, plat::writeFileAtomic(a[0].str, out));
}

} // namespace

std::span<const plat::PMember> bxBmpMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("picBmp", PKind::Bool, {kT, kT}, bxPicBmp),
        pMethod("saveBmp", PKind::Bool, {kT, kS, kS}, bxSaveBmp),
    };
    return kMembers;
}
