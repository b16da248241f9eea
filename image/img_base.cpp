// The image base: resolutions, logical sizes, angles; the file kinds, the loading dispatch,
// the save dispatch and the clean-up of backup files.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tiffio.h>

#include <cmath>
#include <memory>
#include <new>

CqnImage::~CqnImage() = default;

float CqnImage::GetDPI_X() const { return m_fDpiX < 20.0f ? 50.0f : m_fDpiX; }
float CqnImage::GetDPI_Y() const { return m_fDpiY < 20.0f ? 50.0f : m_fDpiY; }
double CqnImage::GetLogWidth() const { return GetWidth() * 10.0 / GetDPI_X(); }
double CqnImage::GetLogHeight() const { return GetHeight() * 10.0 / GetDPI_Y(); }
double CqnImage::GetLogWidthOrg() const { return GetWidthOrg() * 10.0 / GetDPI_X(); }
double CqnImage::GetLogHeightOrg() const { return GetHeightOrg() * 10.0 / GetDPI_Y(); }

double CqnImage::addAngle(double sine, double cosine) const {
    double a = std::atan2(sine, cosine);
    if (std::fabs(a) < 1e-6) a = 0.0;
    double deg = a * 180.0 / kQnPi;
    if (std::fabs(deg - 360.0) < 1e-6) deg = 0.0;
    double sum = m_dAngle + deg;
    if (sum < 0.0) sum += 360.0;
    else if (sum >= 360.0) sum -= 360.0;
    if (std::fabs(sum - 360.0) < 1e-6) sum = 0.0;
    return sum;
}

int CqnImage::Save(plat::CFile& file, int compression) {
    if (!IsValid()) return 0;
    const int t = GetType();
    if (t == kQnImgMono) return static_cast<CqnImgMono*>(this)->SaveMonoRLC(file);
    if (t >= 101 && t <= 103) return static_cast<CqnImgDIB*>(this)->SaveTiff(file, compression);
    return 0;
}

int CqnImage::SaveJPG(plat::CFile& file, int quality) {
    if (!IsValid()) return 0;
    const int t = GetType();
    if (t == kQnImgMono) return static_cast<CqnImgMono*>(this)->SaveMonoRLC(file);
    if (t >= 101 && t <= 103) return static_cast<CqnImgDIB*>(this)->SaveJPG(file, quality);
    return 0;
}

int CqnImage::_GetBmpFileType(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return kQnFileNone;
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("trc")) return kQnFileRLC;
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib")) return kQnFileBMP;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) return kQnFileTIFF;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return kQnFileJPEG;
    if (ext == QLatin1String("gif")) return kQnFileGIF;
    if (ext == QLatin1String("pdf")) return kQnFilePDF;
    return kQnFileNone;
}

plat::CFile* qnReadWholeFile(const QString& path) {
    QByteArray bytes;
    if (plat::readRegularFile(path, kQnMaxFileBytes, &bytes) != plat::ReadStatus::Ok) return nullptr;
    try {
        return new plat::CMemFile(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    } catch (...) {
        return nullptr;
    }
}

void qnImageFormatError() {
    plat::messageBox(QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙ・ﾌｫｰﾏｯﾄｴﾗｰ"), MB_OK);
}

// The bits per sample of a TIFF file, or -1 when it does not open as TIFF.
int qnTiffBitsPerSample(const QString& path) {
    plat::CFile* f = qnReadWholeFile(path);
    if (!f) return -1;
    TIFF* tif = qnTiffOpenFile(f, true, "rm");
    if (!tif) return -1;
    uint16_t bps = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFClose(tif);
    return bps;
}

int qnPdfToTiff(const QString& pdfPath); // img_pdf.cpp

int CqnImage::_IsMonoImage(const QString& fileName, int* kind) {
    int k = _GetBmpFileType(fileName);
    int mono = 0;
    switch (k) {
    case kQnFileRLC: mono = 1; break;
    case kQnFileBMP: {
        uint8_t head[54];
        if (plat::readRegularFileHead(fileName, head, sizeof head) == qint64(sizeof head) && head[0] == 'B' &&
            head[1] == 'M')
            mono = qnGet16(head + 14 + kBiBitCount) == 1 ? 1 : 0;
        break;
    }
    case kQnFileTIFF: {
        const int bps = qnTiffBitsPerSample(fileName);
        if (bps < 0) k = kQnFileNone;
        mono = bps == 1 ? 1 : 0;
        break;
    }
    case kQnFilePDF: {
        const int bps = qnPdfToTiff(fileName);
        if (bps < 0) {
            k = kQnFileNone;
        } else {
            k = kQnFileTIFF;
            mono = bps == 1 ? 1 : 0;
        }
        break;
    }
    default: break;
    }
    if (kind) *kind = k;
    return mono;
}

CqnImage* CqnImage::_Load(plat::CFile& file, int kind, int mono) {
    if (mono) {
        std::unique_ptr<CqnImgMono> img(new (std::nothrow) CqnImgMono);
        if (!img) return nullptr;
        int ok = 0;
        switch (kind) {
        case kQnFileBMP: ok = img->LoadMonoDIB(file); break;
        case kQnFileTIFF: ok = img->LoadMonoTiff(file); break;
        case kQnFileRLC: ok = img->LoadMonoRLC(file); break;
        default: break;
        }
        return ok ? img.release() : nullptr;
    }
    std::unique_ptr<CqnImgDIB> img(new (std::nothrow) CqnImgDIB);
    if (!img) return nullptr;
    int ok = 0;
    switch (kind) {
    case kQnFileBMP: ok = img->LoadDIB(file); break;
    case kQnFileTIFF: ok = img->LoadTiff(file); break;
    case kQnFileJPEG: ok = img->LoadJPG(file); break;
    default: break;
    }
    return ok ? img.release() : nullptr;
}

CqnImage* CqnImage::_Load(const QString& fileName) {
    int kind = 0;
    const int mono = _IsMonoImage(fileName, &kind);
    if (kind == kQnFileNone) return nullptr;
    std::unique_ptr<plat::CFile> f(qnReadWholeFile(fileName));
    if (!f) return nullptr;
    return _Load(*f, kind, mono);
}

void Zilimg_ClearImageBackupFiles() {
    const QString dir = plat::privateTempDir();
    if (dir.isEmpty()) return;
    QDir d(dir);
    const QStringList names =
        d.entryList({QStringLiteral("RLC*.TMP")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) QFile::remove(d.filePath(name));
}
