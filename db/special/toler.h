#pragma once
// Tolerance frame.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/tol_ln.h"

#include <QStringList>


// One row of a tolerance frame's data. Only declared: the rows are not built yet.
class _CMbTolerD {
public:
    // Appends the datum labels of this row and the rows after it (each once with unique);
    // the count appended. No rows are held yet: nothing is appended (0).
    int coGetDatumList(QStringList& list, QString& work, int unique) const;
};

// The data of a tolerance frame (texts and rows). Only declared: the frame data is not built
// yet.
class _CTvTolerD : public _CMbTolerD {};

// Tolerance frame.
class CZlToler : public CZlTolLn {
public:
    CZlToler();
    ~CZlToler() override;

    int ckType() override;

    // Figure and texts on a surface (the print forms alike). Nothing is drawn (0) until the
    // tolerance frame's figure and texts are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int ckPrintStr(CKDC* dc);

    // Replaces the frame's data and invalidates its figure; 1 when replaced. The frame data
    // is not held yet: nothing changes (0).
    virtual int ckChxGtD(const _CTvTolerD& data);
    // Appends the datum labels of all rows of the frame, each once; the count appended. The
    // frame data is not held yet: nothing is appended (0).
    virtual int coGetDatumList(QStringList& list, QString& work);
};
