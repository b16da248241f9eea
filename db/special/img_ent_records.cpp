// Record of the raster image entity: image type, position, scale, front flag, the angle from
// revision 13 on, and the picture's data (an RLC stream or an uncompressed TIFF stream) behind
// its length.

#include "db/core/head.h"
#include "db/file/records/rec_io.h"
#include "db/special/img_ent.h"
#include "image/qn_image.h"

#include <cmath>
#include <memory>

using namespace zlrec;

namespace {

// Class bits of the record flag byte.
constexpr BYTE kOptImgEnt = 0x1C;
// Revisions above this one store the angle and the unrotated picture.
constexpr int kRevImgAngle = 12;
// TIFF without compression.
constexpr int kImgTiffPlain = 1;

// Turns a colour picture back to its angle when the write ends, also when it raises.
class TurnBackImgEnt {
public:
    TurnBackImgEnt(CqnImage* image, double angle) : m_image(image), m_angle(angle) {}
    ~TurnBackImgEnt() {
        if (!m_image || m_angle == 0.0 || m_image->GetAngle() == m_angle) return;
        const double a = m_angle * M_PI / 180.0;
        double s = std::sin(a), c = std::cos(a);
        m_image->Rotate(s, c);
    }
    TurnBackImgEnt(const TurnBackImgEnt&) = delete;
    TurnBackImgEnt& operator=(const TurnBackImgEnt&) = delete;

private:
    CqnImage* m_image;
    double m_angle;
};

} // namespace

void CZlImgEnt::ckWrite(plat::CFile* file) {
    CZlEnt::ckWrite(file);
    _ckWrite(file, CZlHead::kCurRevision);
}

int CZlImgEnt::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    return _ckRead(file, CZlHead::kCurRevision);
}

void CZlImgEnt::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptImgEnt);
    _ckWrite(file, version);
}

int CZlImgEnt::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    return _ckRead(file, version);
}

int CZlImgEnt::_ckWrite(plat::CFile* file, int version) {
    if (!file) return 0;
    CqnImage* image = IsImageValid() ? m_pImage.get() : nullptr;
    const uint64_t typeAt = file->GetPosition();
    writeU16(file, uint16_t(image ? image->GetType() : 0));
    const double angle = image && version > kRevImgAngle ? image->GetAngle() : 0.0;
    tagDVT2D pos = m_vtPos;
    if (angle != 0.0) {
        // The lower-left corner of the unrotated picture about the same centre, as the reader
        // rebuilds it (the plot scale cancels out).
        const CKDReg2D r = calcExtent(nullptr);
        const double cx = (r.vmin.x + r.vmax.x) / 2.0, cy = (r.vmin.y + r.vmax.y) / 2.0;
        pos = {cx - image->GetLogWidthOrg() * m_dScale / 2.0, cy - image->GetLogHeightOrg() * m_dScale / 2.0};
    }
    writeF64(file, pos.x);
    writeF64(file, pos.y);
    writeF64(file, m_dScale);
    writeU32(file, uint32_t(m_iFront));
    if (version > kRevImgAngle) writeF64(file, angle);
    // A colour picture goes unrotated; it is turned again afterwards.
    const bool colourTurned = angle != 0.0 && image->GetType() != kQnImgMono;
    TurnBackImgEnt turnBack(colourTurned ? image : nullptr, angle);
    if (colourTurned) image->RotateZero();
    const uint64_t lengthAt = file->GetPosition();
    writeU32(file, 0);
    if (!image) return 1;
    // The picture's stream is the last thing in the file while it is written.
    const uint64_t dataAt = file->GetPosition();
    file->SetLength(dataAt);
    if (!image->Save(*file, kImgTiffPlain)) {
        // Nothing half-written stays: the record says there is no picture.
        file->SetLength(dataAt);
        file->Seek(int64_t(typeAt), plat::CFile::begin);
        writeU16(file, 0);
        file->Seek(int64_t(dataAt), plat::CFile::begin);
        return 1;
    }
    const uint64_t end = file->GetLength();
    if (end - dataAt > 0xFFFFFFFFu) throw plat::CFileException(plat::CFileException::genericException);
    file->Seek(int64_t(lengthAt), plat::CFile::begin);
    writeU32(file, uint32_t(end - dataAt));
    file->Seek(int64_t(end), plat::CFile::begin);
    return 1;
}

int CZlImgEnt::_ckRead(plat::CFile* file, int version) {
    m_pImage.reset();
    if (!file) return 0;
    uint16_t type = 0;
    tagDVT2D pos;
    double scale = 1.0, angle = 0.0;
    int32_t front = 0;
    uint32_t length = 0;
    if (!readU16(file, type) || !readF64(file, pos.x) || !readF64(file, pos.y) || !readF64(file, scale) ||
        !readI32(file, front))
        return 0;
    if (version > kRevImgAngle && !readF64(file, angle)) return 0;
    if (!readU32(file, length) || length > bytesLeft(file)) return 0;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(scale) || !std::isfinite(angle)) return 0;
    m_vtPos = pos;
    m_dScale = scale;
    m_iFront = front;
    const uint64_t at = file->GetPosition();
    if (length > 0 && (type == kQnImgMono || type == kQnImgDIB)) {
        std::unique_ptr<CqnImage> image(CqnImage::_Load(*file, type, type == kQnImgMono ? 1 : 0));
        if (image && image->IsValid()) m_pImage = std::move(image);
    }
    // The next field starts after the picture's data, whatever the loader read.
    file->Seek(int64_t(at + length), plat::CFile::begin);
    ckCalReg2D(nullptr, nullptr);
    if (m_pImage && angle != 0.0) {
        const CKDReg2D r = calcExtent(nullptr);
        const tagDVT2D c{(r.vmin.x + r.vmax.x) / 2.0, (r.vmin.y + r.vmax.y) / 2.0};
        const double a = angle * M_PI / 180.0;
        ckRotate(&c, std::sin(a), std::cos(a), nullptr);
    }
    // A picture that was missing at save, or that does not decode, leaves the entity in the
    // drawing without one.
    return 1;
}
