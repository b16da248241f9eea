#pragma once
// Raster images on an export target. What the export needs of an image (the image library's
// image object) is the interface below; the image entity hands its image through it once the
// image library is in the tree.

#include "db/geom/reg2d.h"

#include <QString>

#include <vector>

class CKDC;

class CKExportImage {
public:
    virtual ~CKExportImage() = default;
    // 100 for a one-bit image.
    virtual int GetType() const = 0;
    // Pixel width and height.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The runs of a row as pairs of column positions in pitch units from the left edge;
    // nonzero when the row has runs.
    virtual int GetOvpCoods(std::vector<int>& runs, int row, double sx, double sy, int invert) = 0;
    // Writes the picture, turned to its final orientation and grey when asked, into the open
    // file at path in a format the PDF writer loads; 0 on failure. Its logical size follows.
    virtual int Save(const QString& path, int turned, int grey) = 0;
    virtual double GetLogWidth() const = 0;
    virtual double GetLogHeight() const = 0;
    // Rotation (degrees) and magnification of the image entity.
    virtual double GetAngle() const = 0;
    virtual double GetMagnification() const = 0;
};

// Writes the image inside the region to the surface's export target: a one-bit image as
// horizontal lines of its runs (plot file with its line record, else the PDF writer); any
// other image, for the PDF writer only, saved to a new file of its own in the private
// temporary folder ("PdfTiff__" names, removed when the writer ends) and placed at the
// region's centre. 1 when something was written.
int kExportDrawImage(CKDC* dc, CKExportImage& image, const CKDReg2D& region);
