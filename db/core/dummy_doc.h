#pragma once
// The windowless document of a conversion: it owns a fresh drawing database and nothing else
// (no window, no view), and lives on the stack of one conversion. With it, the conversion
// steps every converter shares: the choice between reading a DXF in process and handing it
// to the converter program, and the native write of a converted drawing.

#include "db/core/doc_base.h"

#include <QString>

class CZlBase;

class CZilDummyDoc : public CZilDocBase {
public:
    // convertMode as CZilDocBase's (0 for the front end, 1 for the batch converter).
    explicit CZilDummyDoc(int convertMode) : CZilDocBase(convertMode) {}
};

// 1 when a DXF/DWG file is read in process with this parameter file: the file-append command
// forced it (_CKMVar::sm_bDxfLoadForceReViPS, left as it is here), or the file loads and its
// "$DXFINANOTPROPSW" is "ACAD" (or left empty, which keeps that default); 0 when the outside
// converter reads it (another value, or a file that does not load).
int ckDxfReadsInProcess(const QString& paramPath);

// Stores the drawing's extent as the reference region: the entities on drawing layers, else
// the construction lines, else all zero.
void ckSetRefRegionOfDrawing(CZlBase* base);

// Writes the database whole as a native file of the revision at path, through the atomic
// writer: 1, or 0 with nothing left at path (an existing file keeps its content).
int ckWriteNativeFile(CZlBase* base, const QString& path, int revision);

// Reads the native or older native file (by its extension) into the database: 1, or 0 when it
// is not a regular file or cannot be read.
int ckReadNativeFileInto(CZlBase* base, const QString& path);
