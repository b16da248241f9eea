#pragma once
// Datum symbol.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/gt_ent.h"

#include <QString>

// The label part of a datum's data.
class _CTvDatumD {
public:
    // The label into out; 0 when it is empty.
    int coGetDatumStr(QString& out) const;

    QString m_strLabel;
};

// Datum symbol.
class CZlDatum : public CZlGtEnt {
public:
    CZlDatum();
    ~CZlDatum() override;

    int ckType() override;

    // Figure and texts on a surface (the print forms alike). Nothing is drawn (0) until the
    // datum's figure and texts are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int ckPrintStr(CKDC* dc);

    // The datum's label data; null while the datum's data is not built, so it has no label.
    virtual _CTvDatumD* thisDatumD();
};
