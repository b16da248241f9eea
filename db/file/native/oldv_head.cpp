// The head of old-version files and the readers of attributes and preview without loading.

#include "db/file/native/oldv.h"

#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/core/str_field.h"
#include "platform/file.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace zlnative {

namespace {

// Head flags.
enum OldVHeadFlag : WORD {
    // Each bit announces an optional block of the picture part, and readPicturePart takes the
    // blocks in the order of the bits, lowest first. The base point sits between OH_VIEWSW and
    // OH_EXTENTS and has no bit.
    OH_PROJECT = 0x1, OH_NAME = 0x2, OH_COMMENT = 0x4, OH_PASSWORD = 0x8, OH_CREATED = 0x10, OH_UPDATED = 0x20,
    OH_VIEWSW = 0x40, OH_EXTENTS = 0x80, OH_LAYERS = 0x100, OH_GROUPS = 0x200, OH_PARAMS = 0x400, OH_VIEW = 0x800,
    OH_ENTCN = 0x1000
};

constexpr int kPreviewHeaders = 14 + 40;
constexpr int kLayerBitmapMax = (CZlPicInfo::kLayerCn + 7) / 8;

tagDVT2D oldvPoint(CZlHeadIn& in) {
    tagDVT2D p;
    p.x = in.f64();
    p.y = in.f64();
    return p;
}

// A counted byte string of at most max bytes (u16 count); false when longer or short.
bool countedBytes(CZlHeadIn& in, QByteArray& out, int max) {
    const WORD n = in.u16();
    if (!in.ok() || n > max) return false;
    out.resize(n);
    in.raw(out.data(), n);
    return in.ok();
}

// Revision text: 1 to 30 bytes of a known text.
int readRevision(CZlHeadIn& in, std::string* text) {
    const WORD n = in.u16();
    if (!in.ok() || n < 1 || n > kOldVRevisionMax) return 0;
    char buf[kOldVRevisionMax] = {};
    in.raw(buf, n);
    if (!in.ok()) return 0;
    // Stored before the number is looked up, so a caller can have the text of a revision whose
    // number it does not accept.
    if (text) text->assign(buf, n);
    return CZlHead::s_ckRevisionStrToNum(std::string_view(buf, n));
}

// Preview sizes, headers, palette and packed pixels.
bool readPreview(CZlHeadIn& in, OldVHeadInfo& info) {
    info.previewW = in.u16();
    info.previewH = in.u16();
    const DWORD packed = in.u32() & 0xFFFF;
    if (!in.ok()) return false;
    if (packed == 0) return true;
    BYTE headers[kPreviewHeaders];
    in.raw(headers, sizeof headers);
    if (!in.ok()) return false;
    const uint32_t offBits = plat::getLE32(headers + 10);
    // The lower bound is tested first, since the unsigned subtraction would wrap below 54. An
    // offset of 118 leaves 64 bytes of palette.
    if (offBits < uint32_t(kPreviewHeaders) || offBits - kPreviewHeaders > uint32_t(kOldVPaletteMax)) return false;
    const int palette = int(offBits - kPreviewHeaders);
    // The 14-byte file header is dropped, so previewInfo is the info header with the palette from
    // byte 40 on, which _kLoadOldVPrevBitmap relies on.
    info.previewInfo = QByteArray(reinterpret_cast<const char*>(headers + 14), 40);
    QByteArray pal(palette, '\0');
    in.raw(pal.data(), UINT(palette));
    info.previewInfo.append(pal);
    info.previewPacked.resize(qsizetype(packed));
    in.raw(info.previewPacked.data(), UINT(packed));
    return in.ok();
}

// A Std16 text of at most max characters (Shift-JIS below revision 1).
bool text16(plat::CFile* file, char16_t* out, int max) { return _muReadStrStd16(file, out, max, 0) != 0; }

// The bitmap has the first layer in the top bit of its first byte; after it come names for some
// layers, as pairs of index and text.
bool readLayers(CZlHeadIn& in, CZlPicInfo& pic) {
    const WORD n = in.u16();
    if (!in.ok()) return false;
    BYTE bits[kLayerBitmapMax] = {};
    in.raw(bits, UINT(std::min<int>(n, kLayerBitmapMax)));
    if (n > kLayerBitmapMax) in.skip(n - kLayerBitmapMax);
    if (!in.ok()) return false;
    for (int i = 0; i < CZlPicInfo::kLayerCn; ++i) {
        // Layer 10 is bit 0x20 of byte 1. A layer whose byte the file does not hold counts as
        // hidden.
        const bool shown = i / 8 < n && (bits[i / 8] & (0x80 >> (i % 8)));
        pic.m_layers[i].m_byStatus = shown ? 0 : CZlLayer::ST_HIDDEN;
        pic.m_layers[i].m_szName[0] = 0;
    }
    const WORD named = in.u16();
    if (!in.ok()) return false;
    for (int k = 0; k < named; ++k) {
        const WORD index = in.u16();
        if (!in.ok() || index >= CZlPicInfo::kLayerCn) return false;
        if (!text16(in.file(), pic.m_layers[index].m_szName, CZlLayer::kNameMax)) return false;
    }
    return true;
}

// Here group 0 is the lowest bit, the reverse of the layer bitmap: 0x0005 marks groups 0 and 2.
bool readGroups(CZlHeadIn& in, CZlPicInfo& pic) {
    const WORD used = in.u16();
    const BYTE comments = in.u8();
    if (!in.ok()) return false;
    for (int i = 0; i < CZlPicInfo::kGroupCn; ++i) {
        pic.m_byGroupUsed[i] = (used >> i) & 1;
        pic.m_szGroupComment[i][0] = 0;
    }
    for (int k = 0; k < comments; ++k) {
        const BYTE index = in.u8();
        if (!in.ok() || index >= CZlPicInfo::kGroupCn) return false;
        if (!text16(in.file(), pic.m_szGroupComment[index], CZlPicInfo::kCommentMax)) return false;
    }
    return true;
}

// Items are gathered in table0 and handed over at the end, so a failed read leaves the caller's
// table as it was. With a null table the bytes are still consumed, since later blocks follow them.
bool readOldVParams(CZlHeadIn& in, const tagDVT2D& base, ZlParamOldV* table) {
    const WORD n = in.u16();
    if (!in.ok()) return false;
    ZlParamOldV table0;
    std::vector<ZlParamOldVItem>& items = table0.items;
    // An item takes more than 100 bytes, so the bytes left bound the memory reserved: a count of
    // 60000 with 1000 bytes left reserves 11.
    items.reserve(std::min<size_t>(n, in.left() / 100 + 1));
    for (int k = 0; k < n; ++k) {
        ZlParamOldVItem it;
        it.kind = in.u8();
        in.u32(); // the value is recomputed from the points
        for (tagDVT2D& p : it.p) p = oldvPoint(in);
        for (tagDVT2D& r : it.r) r = oldvPoint(in);
        it.value = in.f64();
        if (!countedBytes(in, it.text, kOldVParamTextMax)) return false;
        for (tagDVT2D& p : it.p) p = {p.x + base.x, p.y + base.y};
        for (tagDVT2D& r : it.r) r = {r.x + base.x, r.y + base.y};
        items.push_back(std::move(it));
    }
    if (table) *table = std::move(table0);
    return true;
}

bool readView(CZlHeadIn& in, CZlTI& ti) {
    BYTE sw = 0;
    // A nonzero word sets its bit: words 1, 0, 5, 0 give 5.
    for (int i = 0; i < 4; ++i)
        if (in.u16()) sw |= BYTE(1u << i);
    BYTE block[64];
    in.raw(block, sizeof block);
    in.skip(16); // the fifth pair: a setting of the defaults this drawing's defaults do not keep
    if (!in.ok()) return false;
    ti.m_byV = BYTE((ti.m_byV & 0xF0) | sw);
    std::memcpy(ti.m_byBlock, block, sizeof block);
    return true;
}

// Attributes and picture part after the preview. dimTextOffset receives a "DTextSpan" value.
bool readPicturePart(CZlHeadIn& in, CZlHead& head, CZlFileAtt& att, WORD& flags, ZlParamOldV* params,
                     double* dimTextOffset) {
    in.skip(2);
    flags = in.u16();
    if (!in.ok()) return false;
    WORD keyMask = 0;
    // The key mask is in the file just when flags is nonzero; with zero flags the base point comes
    // next.
    if (flags) keyMask = in.u16();
    if (!in.ok()) return false;
    const std::pair<WORD, char16_t*> texts[] = {{OH_PROJECT, att.m_szProject},
                                               {OH_NAME, att.m_szName},
                                               {OH_COMMENT, att.m_szComment},
                                               {OH_PASSWORD, att.m_szPassword}};
    for (const auto& [bit, text] : texts)
        if ((flags & bit) && !text16(in.file(), text, CZlFileAtt::kTextMax)) return false;
    if (flags & OH_CREATED) att.m_iCreated = in.i32();
    if (flags & OH_UPDATED) att.m_iUpdated = in.i32();
    if (flags & OH_VIEWSW) {
        const WORD mask = in.u16();
        // Nothing is kept of these settings: 41 bytes are stepped over for each set bit among the
        // low four, so mask 0x5 skips 82.
        for (int i = 0; i < 4; ++i)
            if (mask & (1u << i)) in.skip(1 + 8 + 32);
    }
    const tagDVT2D base = oldvPoint(in);
    if (!in.ok()) return false;
    head.m_ref.m_vtBase = base;
    if (flags & OH_EXTENTS) {
        const tagDVT2D lo = oldvPoint(in), hi = oldvPoint(in);
        if (!in.ok()) return false;
        head.m_ref.m_reg = tagDREG2D{lo, hi};
    }
    CZlPicInfo& pic = head.m_picInfo;
    // A block without its bit leaves the head's values alone. The head is filled in place, so a
    // false result can leave it partly changed.
    if ((flags & OH_LAYERS) && !readLayers(in, pic)) return false;
    if ((flags & OH_GROUPS) && !readGroups(in, pic)) return false;
    if ((flags & OH_PARAMS) && !readOldVParams(in, tagDVT2D{0.0, 0.0}, params)) return false;
    if ((flags & OH_VIEW) && !readView(in, pic.m_ti)) return false;
    if (flags & OH_ENTCN) pic.m_dwEntCn = in.u32();
    if (!in.ok()) return false;
    pic.ckSetCurLayer(1);
    // One pair follows per set bit among the low ten: 0x0205 means three.
    const int pairs = flags ? std::popcount(unsigned(keyMask & 0x3FF)) : 0;
    for (int k = 0; k < pairs; ++k) {
        QByteArray key, value;
        if (!countedBytes(in, key, kOldVKeyTextMax) || !countedBytes(in, value, kOldVKeyTextMax)) return false;
        if (key == "DTextSpan" && dimTextOffset) *dimTextOffset = std::atof(value.constData());
    }
    return true;
}

} // namespace

OldVKind ckOldVKind(const QString& name) {
    if (name.endsWith(u".pi3", Qt::CaseInsensitive)) return OldVKind::Picture;
    if (name.endsWith(u".sy3", Qt::CaseInsensitive)) return OldVKind::Symbol;
    if (name.endsWith(u".pr3", Qt::CaseInsensitive)) return OldVKind::Param;
    return OldVKind::None;
}

// Reads in file order: revision, preview, picture part, properties, then environment and defaults.
// CZlBase::ckReadOldV goes on with the entities from wherever this stops, so a step must not leave
// bytes of its block unread. On 0 the head may already hold part of the new values.
int ckReadOldVHead(CZlHead& head, plat::CFile* file, int symbol, ZlParamOldV* params, int readDefs, int envMode,
                   int keepLayers, OldVHeadInfo* info) {
    if (!file) return 0;
    try {
        file->Seek(0, plat::CFile::begin);
        CZlHeadIn in(file);
        const int revision = readRevision(in, nullptr);
        if (revision <= 0) return 0;
        head.m_iRevFile = head.m_iRevTarget = revision;
        OldVHeadInfo local;
        OldVHeadInfo& pv = info ? *info : local;
        if (!readPreview(in, pv)) return 0;
        CZlFileAtt att;
        // Taken before the environment is read and put in after it, so "DTextSpan" wins over what
        // that read sets; without the key the earlier value returns.
        double dimTextOffset = head.m_env.m_dDimTxtOff;
        if (!readPicturePart(in, head, att, pv.flags, params, &dimTextOffset)) return 0;
        head.m_fileAtt = att;
        CZlProp prop;
        if (!prop.ckReadH(file, 0, nullptr)) return 0;
        head.m_prop = std::move(prop);
        if (!symbol && !file->GetFilePath().endsWith(u".SY3")) {
            if (!head.m_env.ckReadOldV(file, &head, readDefs, envMode, keepLayers)) return 0;
            if (readDefs ? !head.m_def.ckReadOldV(file, &head) : !head.m_def.ckSeekOldV(file)) return 0;
        }
        head.m_env.m_dDimTxtOff = dimTextOffset;
        return 1;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// A byte of 16 or more is a short run: 0x35 is 5 pixels of value 3. A byte below 16 starts a run
// of zeros whose length takes a second byte: 0x02 0x10 is 2 * 256 + 16 = 528. The result is false
// when the second byte is missing or a run would pass outLen.
bool ckUnpackOldVRuns(const BYTE* packed, size_t packedLen, BYTE* out, size_t outLen) {
    // Packed data that ends early thus leaves the remaining pixels 0 and still counts as success.
    if (outLen > 0) std::memset(out, 0, outLen);
    size_t at = 0;
    for (size_t i = 0; i < packedLen; ++i) {
        const BYTE b = packed[i];
        size_t len;
        BYTE value;
        if (b < 16) {
            if (++i >= packedLen) return false;
            len = size_t(b) * 256 + packed[i];
            value = 0;
        } else {
            len = b % 16;
            value = BYTE(b / 16);
        }
        // at never exceeds outLen, so the subtraction cannot wrap.
        if (len > outLen - at) return false;
        if (len > 0) std::memset(out + at, value, len);
        at += len;
    }
    return true;
}

} // namespace zlnative

using namespace zlnative;

namespace {

// The regular file at path opened for reading; false when it is none.
bool openRegular(const QString& path, plat::CFile& file) {
    return QFileInfo(path).isFile() && file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone);
}

} // namespace

// att and prop are written once everything has been read; revText is set as soon as the text is
// known, so it can be filled when the result is 0. Null outputs are skipped.
int _kLoadOldVFileAtt(const QString& path, CZlFileAtt* att, CZlProp* prop, std::string* revText) {
    if (revText) revText->clear();
    plat::CFile file;
    if (!openRegular(path, file)) return 0;
    try {
        CZlHeadIn in(&file);
        std::string text;
        if (readRevision(in, &text) < 0 || text.empty()) return 0;
        if (revText) *revText = text;
        OldVHeadInfo info;
        if (!readPreview(in, info)) return 0;
        CZlHead head;
        CZlFileAtt a;
        if (!readPicturePart(in, head, a, info.flags, nullptr, nullptr) || info.flags == 0) return 0;
        // Numbers whose part above the last four digits is below 50 are moved past the others:
        // 50312 becomes 1050312, while 991231 stays. Zero and negative values are left alone.
        for (int32_t* date : {&a.m_iCreated, &a.m_iUpdated})
            if (*date > 0 && *date / 10000 < 50) *date += 1000000;
        CZlProp p;
        if (!p.ckReadH(&file, 0, nullptr)) return 0;
        if (att) *att = a;
        if (prop) *prop = std::move(p);
        return 1;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Gives a null image on failure or when the file has no preview. The preview is stretched to width
// by height without keeping its proportions.
QImage _kLoadOldVPrevBitmap(const QString& path, int, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    plat::CFile file;
    if (!openRegular(path, file)) return {};
    try {
        CZlHeadIn in(&file);
        if (readRevision(in, nullptr) < 0) return {};
        OldVHeadInfo info;
        // Past this test previewInfo has at least its 40 header bytes, because readPreview fills
        // it whenever there are packed pixels.
        if (!readPreview(in, info) || info.previewW == 0 || info.previewH == 0 || info.previewPacked.isEmpty())
            return {};
        const size_t pixels = size_t(info.previewW) * info.previewH;
        std::vector<BYTE> raw(pixels);
        if (!ckUnpackOldVRuns(reinterpret_cast<const BYTE*>(info.previewPacked.constData()),
                              size_t(info.previewPacked.size()), raw.data(), pixels))
            return {};
        // The pixels are one byte each, rows from the bottom unless the header's height is
        // negative, the palette after the 40-byte header.
        const int w = info.previewW, h = info.previewH;
        QImage img(w, h, QImage::Format_Indexed8);
        if (img.isNull()) return {};
        // Four bytes per colour, stored blue, green, red and one unused: 64 palette bytes give 16
        // colours. Indexes beyond them show black.
        const int colours = int(info.previewInfo.size() - 40) / 4;
        QList<QRgb> table(256, qRgb(0, 0, 0));
        const auto* pal = reinterpret_cast<const BYTE*>(info.previewInfo.constData()) + 40;
        for (int i = 0; i < std::min(colours, 256); ++i) table[i] = qRgb(pal[4 * i + 2], pal[4 * i + 1], pal[4 * i]);
        img.setColorTable(table);
        const bool topDown = int32_t(plat::getLE32(reinterpret_cast<const BYTE*>(info.previewInfo.constData()) + 8)) < 0;
        // Copied row by row because QImage pads its lines to four bytes while raw has no padding.
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(topDown ? y : h - 1 - y), raw.data() + size_t(y) * w, size_t(w));
        // Converted first so that smoothing mixes colours and not palette indexes.
        return img.convertToFormat(QImage::Format_RGB32).scaled(width, height, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
    } catch (const plat::CException&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}
