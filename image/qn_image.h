#pragma once
// Raster images: the abstract image, the colour or grey image in the bitmap layout of a
// device-independent bitmap (bottom-up rows padded to 4 bytes, 40-byte information header,
// blue-green-red colour table) and the monochrome image held as run-length coded rows.
// In monochrome images a set bit is paper and a clear bit is ink. Resolutions are dots per
// centimetre; logical sizes are millimetres.

#include "image/qn_draw_target.h"
#include "image/qn_image_export.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class CFile;
}

class CqnImgMono;

// Image type codes.
constexpr int kQnImgMono = 100;
constexpr int kQnImgDIB = 102;
// Image file kinds of _GetBmpFileType.
enum : int {
    kQnFileNone = 0, kQnFileRLC = 100, kQnFileBMP = 101, kQnFileTIFF = 102, kQnFileJPEG = 103,
    kQnFileGIF = 104, kQnFilePDF = 105
};

class TVAN_IMAGE_EXPORT CqnImage {
public:
    CqnImage() = default;
    virtual ~CqnImage();
    // Images own their pixels: only Dup and Copy make copies.
    CqnImage(const CqnImage&) = delete;
    CqnImage& operator=(const CqnImage&) = delete;

    virtual CqnImage* Dup() = 0;
    virtual int Copy(CqnImage& source) = 0;
    virtual int GetType() const = 0;
    virtual int IsValid() const { return 0; }
    virtual unsigned GetWidth() const = 0;
    virtual unsigned GetWidthOrg() const = 0;
    virtual unsigned GetHeight() const = 0;
    virtual unsigned GetHeightOrg() const = 0;
    // The bitmap's pixel memory, or null.
    virtual const void* GetSafeHandle() const { return nullptr; }
    // Dots per centimetre; a stored value below 20 reads as 50.
    virtual float GetDPI_X() const;
    virtual float GetDPI_Y() const;
    virtual double GetLogWidth() const;
    virtual double GetLogHeight() const;
    virtual double GetLogWidthOrg() const;
    virtual double GetLogHeightOrg() const;
    virtual unsigned long GetPixel(unsigned x, unsigned y) { return 0; }
    virtual int FlipHorz() { return 0; }
    virtual int FlipVert() { return 0; }
    virtual int Rotate90(int flag) { return 0; }
    virtual int Rotate(double& sine, double& cosine) { return 0; }
    virtual void RotateZero() {}
    virtual int Reverse() { return 0; }
    // Draws at (x, y) scaled by sx, sy; colourA and colourB, the first row and the row count
    // serve monochrome images (ink and paper colour, banded output; firstRow -1: all rows).
    virtual void Draw(CqnDrawTarget& dc, int x, int y, double sx, double sy, uint32_t colourA,
                      uint32_t colourB, int grey, int firstRow, int rowCount) = 0;
    // Appends the column pairs of one output row whose pixels are set (which != 0) or clear
    // (which == 0) to spans; 1 when spans holds any entry.
    virtual int GetOvpCoods(std::vector<int>& spans, int row, double sx, double sy, int which) { return 0; }
    // Writes the image at the file's current position: RLC for monochrome images, else TIFF.
    virtual int Save(plat::CFile& file, int compression);
    // JPEG for colour images; monochrome images write RLC.
    virtual int SaveJPG(plat::CFile& file, int quality);

    double GetAngle() const { return m_dAngle; }
    void SetDPI(float x, float y) { m_fDpiX = x; m_fDpiY = y; }

    // The kind of an image file by its extension.
    static int _GetBmpFileType(const QString& fileName);
    // 1 when the named file holds a monochrome image; *kind (when given) gets its kind (a PDF
    // reports 102, the kind of the TIFF it was converted to; see _PdfTiffName).
    static int _IsMonoImage(const QString& fileName, int* kind);
    // Loads an image of the kind from the file's current position; null on failure.
    static CqnImage* _Load(plat::CFile& file, int kind, int mono);
    // Loads the named file; null on failure. Not for PDF names.
    static CqnImage* _Load(const QString& fileName);
    // The TIFF that the last successful _IsMonoImage of a PDF converted its first page to
    // (inside the private temporary folder); empty when there is none.
    static QString _PdfTiffName();
    // The PDF page converter (program path; empty: "pagrast" beside the running program) and
    // how long a conversion may take before the converter is killed.
    static void _SetPdfConverter(const QString& program, int timeoutMs);

protected:
    // Adds the angle atan2(sine, cosine) in degrees to the image angle, kept in [0, 360).
    double addAngle(double sine, double cosine) const;

    float m_fDpiX = 50.0f;
    float m_fDpiY = 50.0f;
    double m_dAngle = 0.0;
};

// A colour or grey image in the device-independent bitmap layout.
class TVAN_IMAGE_EXPORT CqnImgDIB : public CqnImage {
public:
    // The largest pixel memory an image may have, in bytes.
    static constexpr uint64_t kMaxImageBytes = (uint64_t(1) << 31) - 1;

    CqnImgDIB() = default;
    ~CqnImgDIB() override;

    // A new image of 1, 4, 8, 16, 24 or 32 bits. The colour table: with usage non-zero
    // palette indices 0..n-1 as 16-bit values, else black and white for two entries and zeros
    // for 16 and 256 entries (there is no system palette). The old image stays on failure.
    int CreateDIB(int width, int height, int bitCount, int usage);
    // From a 40-byte information header and its colour table (and optional bits, as many bytes
    // as the header's image-size field states).
    int CreateDIB(const uint8_t* headerInfo, const uint8_t* bits, int usage);
    int DeleteObject();

    CqnImage* Dup() override;
    int Copy(CqnImage& source) override;
    int GetType() const override { return kQnImgDIB; }
    int IsValid() const override { return m_bValid ? 1 : 0; }
    unsigned GetWidth() const override;
    unsigned GetWidthOrg() const override;
    unsigned GetHeight() const override;
    unsigned GetHeightOrg() const override;
    const void* GetSafeHandle() const override { return m_bValid ? m_bits.data() : nullptr; }
    int FlipHorz() override;
    int FlipVert() override;
    int Rotate90(int flag) override;
    int Rotate(double& sine, double& cosine) override;
    void RotateZero() override;
    void Draw(CqnDrawTarget& dc, int x, int y, double sx, double sy, uint32_t colourA,
              uint32_t colourB, int grey, int firstRow, int rowCount) override;
    int SaveJPG(plat::CFile& file, int quality) override;

    // Rotates from the unrotated copy by the angle of (sine, cosine); the caller sets the angle.
    int RotateAng(double sine, double cosine);
    void CnvGrayscale();
    int AttachFromImgMono(CqnImgMono& mono);
    // One stretch of the whole image.
    void DrawEasy(CqnDrawTarget& dc, int x, int y, double sx, double sy);

    // Address of the row counted from the top (row outside the image: row 0); null when invalid.
    uint8_t* GetLineBitAddr(unsigned row);
    const uint8_t* GetLineBitAddr(unsigned row) const;
    int GetBitCount() const;
    int GetColorCount() const { return m_nColors; }
    int GetUsage() const { return m_iUsage; }
    // The information header and colour table (40 + 4 n bytes, at least 44); null when invalid.
    const uint8_t* GetHeader() const { return m_bValid ? m_header.data() : nullptr; }
    uint32_t GetStride() const;
    // Colour table entry i as 0xRRGGBB.
    uint32_t GetColor(int i) const;
    void SetColor(int i, uint32_t rgb);
    // The image as a Qt image (top row first); a null image when invalid.
    QImage toQImage() const;

    int LoadDIB(plat::CFile& file);
    int LoadTiff(plat::CFile& file);
    int SaveTiff(plat::CFile& file, int compression);
    int LoadJPG(plat::CFile& file);

private:
    int replaceWith(std::vector<uint8_t>&& header, int usage, const uint8_t* bits);
    // Takes over a freshly loaded image (unrotated, usage 0) with its resolution.
    void adopt(CqnImgDIB& loaded);

    std::vector<uint8_t> m_header;     // information header + colour table
    std::vector<uint8_t> m_bits;       // pixel memory, bottom-up rows unless the height is negative
    bool m_bValid = false;
    int m_iUsage = 0;                  // 1: the colour table holds 16-bit palette indices
    int m_nColors = 0;
    std::vector<uint8_t> m_orgHeader;  // before the first rotation by an angle; empty when none
    std::vector<uint8_t> m_orgBits;
};

// A monochrome image as one run-length coded row per image row.
class TVAN_IMAGE_EXPORT CqnImgMono : public CqnImage {
public:
    // Size-table marks: a row of set pixels only has size 0; one of clear pixels only this.
    static constexpr uint32_t kRowClear = 0xFFFFFFFFu;

    CqnImgMono();
    ~CqnImgMono() override;

    // Codes width pixels of a bit row into dst (capacity dstSize): the byte count, 0 when every
    // pixel is set (or width <= 0), -1 when every pixel is clear, -2 when it does not fit in
    // dstSize - 1 bytes.
    static int CompressLine(uint8_t* dst, int dstSize, const uint8_t* bits, int width);
    // Expands a coded row into a bit row of bufSize bytes: the sum of the runs, 0 for size 0
    // (filled with 0xFF) or 0xFFFF / <= 0 (cleared), -1 when a set run completed the last byte.
    static int DecompressLine(uint8_t* buf, int bufSize, const uint8_t* code, int codeSize);

    CqnImage* Dup() override;
    int Copy(CqnImage& source) override;
    int GetType() const override { return kQnImgMono; }
    int IsValid() const override { return m_bHasTable ? 1 : 0; }
    unsigned GetWidth() const override;
    unsigned GetWidthOrg() const override { return m_nWidth; }
    unsigned GetHeight() const override;
    unsigned GetHeightOrg() const override { return m_nHeight; }
    unsigned long GetPixel(unsigned x, unsigned y) override { return _GetPixel(x, y); }
    int FlipHorz() override;
    int FlipVert() override;
    int Rotate90(int flag) override;
    int Rotate(double& sine, double& cosine) override;
    int Reverse() override;
    void Draw(CqnDrawTarget& dc, int x, int y, double sx, double sy, uint32_t colourA,
              uint32_t colourB, int grey, int firstRow, int rowCount) override;
    int GetOvpCoods(std::vector<int>& spans, int row, double sx, double sy, int which) override;

    int _GetPixel(unsigned x, unsigned y) const;
    // Builds the image from top-first bit rows of ceil(width / 8) bytes each (set = paper).
    int SetFromBits(unsigned width, unsigned height, const uint8_t* bits, size_t stride);
    // The coded row and its size (0, kRowClear or the byte count).
    uint32_t GetLineSize(unsigned row) const { return row < m_nHeight ? m_sizes[row] : 0; }
    const uint8_t* GetLine(unsigned row) const { return row < m_nHeight ? m_rows[row].get() : nullptr; }
    uint32_t GetMaxLineSize() const { return m_nMaxLine; }

    int SaveMonoRLC(plat::CFile& file);
    int LoadMonoRLC(plat::CFile& file);
    int LoadMonoDIB(plat::CFile& file);
    int LoadMonoTiff(plat::CFile& file);

    // Run list of one output row of the image scaled by sy (lengths in source pixels): null
    // with count 0 for a row of paper, null with count -1 for a row of ink.
    const int* GetInterpolateBits(int& count, int row, double sx, double sy);

protected:
    void FreeAll();
    void ClearTmpSeg();
    uint32_t CalcMaxLineSize();

private:
    // Row-by-row building by the loaders: empty tables of height rows, then each row coded from
    // a bit row; 0 when a row does not code or memory runs out.
    int beginRows(unsigned width, unsigned height);
    int putBitRow(unsigned row, const uint8_t* bits);
    void endRows();
    int decodeRuns(unsigned row, int* out) const;
    std::vector<uint8_t> m_code; // code buffer of the row-by-row building

    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
    bool m_bHasTable = false;
    std::vector<std::unique_ptr<uint8_t[]>> m_rows;
    std::vector<uint32_t> m_sizes;
    uint32_t m_nMaxLine = 0;
    std::vector<int> m_tmpSeg;
    double m_dSin = 0.0;
    double m_dCos = 1.0;
};

// Deletes the monochrome images' leftover backup files ("RLC*.TMP") in the private temporary
// folder.
TVAN_IMAGE_EXPORT void Zilimg_ClearImageBackupFiles();
