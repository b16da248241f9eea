#pragma once
// Raster image entity: a picture of the image library (a monochrome run-length image or a
// colour or grey bitmap) placed by its lower-left corner and a scale. Its size on paper comes
// from the picture's resolution, times the scale and the drawing's plot scale; the picture's
// own angle is the entity's rotation. The picture is stored inside the drawing's record.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "platform/geometry.h"

#include <QString>

#include <memory>

class CqnImage;

// Raster image entity.
class CZlImgEnt : public CZlEnt {
public:
    // The band of 1-bit rows a banded print draws at once, at most this many bytes.
    static constexpr uint64_t kPrintBandBytes = 15728640;

    CZlImgEnt();
    ~CZlImgEnt() override;
    // The picture belongs to one entity: ckDup makes the deep copy.
    CZlImgEnt(const CZlImgEnt&) = delete;
    CZlImgEnt& operator=(const CZlImgEnt&) = delete;

    int ckType() override;

    // ---- records (image type, position, scale, front flag, angle above revision 12, the
    // picture's data with its length) ----
    using CZlEnt::ckRead;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWrite;
    using CZlEnt::ckWriteZil;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // The record after the entity part. Reading answers 0 only for a record that is cut short;
    // a record without a picture, or whose picture does not decode, leaves the entity without
    // one and the file after the picture's data.
    int _ckWrite(plat::CFile* file, int version);
    int _ckRead(plat::CFile* file, int version);

    // ---- copies and defaults ----
    // A deep copy (the picture duplicated); null when memory runs out.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void ckDel() override;
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSaveDef(CZlBase* base, int part) override;
    // Drops the picture; position (0, 0), scale 1, no extent. The front flag stays.
    void Clear();

    // ---- the picture ----
    // Loads an image file (a PDF through its converted first page); the previous picture is
    // replaced and the extent computed. 0 and nothing changed on failure.
    int LoadImageObjectFile(const QString& path, CZlEntGrp* grp);
    // Takes the picture over (the previous one is deleted; null drops it) and computes the
    // extent without a group.
    void ckSetImage(CqnImage* image);
    CqnImage* thisImage() const { return m_pImage.get(); }
    int ckIsUnder() const { return m_iFront == 0 ? 1 : 0; }
    int IsImageValid() const;
    int IsMonoImage() const;
    // Inverts a monochrome picture; 0 for colour pictures and without one.
    int Reverse();

    // ---- geometry ----
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;

    // ---- SXF (db/sxf/sxf_write_raster.cpp) ----
    // The raster figure "$$RASTER$$<file name>" with the outline, and the image file; 1 or 0.
    int ckWriteSXF_RasterGrp(CZlEntGrp* grp, tagDVT2D* origin);
    // The next raster file name of the write, recorded in the drawing's lists.
    QString ckGetSXF_RasterName(CZlBase* base);
    // The outline as one closed polyline, then the image file; 1 or 0.
    int ckWriteSXF_ImgData(const QString& name, CZlEntGrp* grp, tagDVT2D* origin);
    // The image as a TIFF file beside the SXF file, written whole; 1, or 0 after the box.
    int ckWriteSXF_Tiff(const QString& name, CZlBase* base);
    // The placement of the raster figure of the running number.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    // ---- drawing ----
    int ckDraw(CKDC* dc) override;
    // The number of rows of one band of a banded print of w x h device pixels.
    static int s_ckPrintBandRows(int w, int h);

    tagDVT2D m_vtPos{0.0, 0.0}; // lower-left corner of the extent
    double m_dScale = 1.0;      // magnification of the picture's paper size
    int32_t m_iFront = 0;       // 1 in front of the drawing, 0 under it
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};

private:
    // The extent by the size rule (plot scale of the group's drawing, 1 without a group).
    CKDReg2D calcExtent(CZlEntGrp* grp) const;
    // Draws the picture into the device rectangle.
    void drawPicture(CKDC* dc, const CRect& r);

    std::unique_ptr<CqnImage> m_pImage;
};

// Whether an OLE object or raster image lies under the figures (its front flag is 0); 0 for
// every other entity.
int zlIsUnderFigures(CZlEnt* ent);

namespace zlimg {
// The hit test of a rectangular entity: the point inside the extent widened on every side by
// the pick tolerance (edges included) hits at the squared tolerance.
int selectInExtent(const CKDReg2D& extent, const tagDVT2D* pt, double* dist);
// 1 when the segment crosses the closed outline of the extent.
int crossesExtent(const CKDReg2D& extent, const tagDVT2D* line);
// Selects the pen of a construction-line entity's box: its construction-line colour, width 3,
// the drawing's construction-line type.
void selectCLinePen(CZlEnt* ent, CKDC* dc, CZlBase* base);
// On a screen surface: the entity's attributes (navigation, selected or plain) and, while it
// is shown for navigation or selected, the outline of its device rectangle.
void drawStateOutline(CZlEnt* ent, CKDC* dc, CZlBase* base, const CRect& r);
} // namespace zlimg
