#pragma once
// Printing helpers: the facts of a printing device handed in by whoever owns it (a printer
// of the user interface, a PDF writer), and the scope object of the turned duplicate that a
// print with a print angle works on (CZlEntGrp::ckPrintDupDBCreate / ckPrintDupDBDel). The
// group printing itself is CZlEntGrp::ckPrint (db/core/ent_grp_print.cpp).

#include "db/draw/dc.h"

class CKDC;
class CZlEntGrp;
class QPaintDevice;

namespace zlprint {

// The facts of a paint device that is printed on; a monochrome device (a printer whose
// colour mode is greyscale) reports one bit per pixel.
CDeviceInfo printDeviceInfo(const QPaintDevice* device, bool monochrome);
// 1 when the surface's device has one plane with one bit per pixel.
int isMonochrome(const CKDC* dc);

} // namespace zlprint

// Replaces the members of a group by turned print copies for the life of the object and
// gives the group its own members back on every exit, exceptions included.
class _COPrintDupDB {
public:
    _COPrintDupDB(CZlEntGrp* grp, int force);
    ~_COPrintDupDB();
    _COPrintDupDB(const _COPrintDupDB&) = delete;
    _COPrintDupDB& operator=(const _COPrintDupDB&) = delete;

    // The result of ckPrintDupDBCreate: 0 when the copies could not be made (the group then
    // holds its own members).
    int ckIsOK() const { return m_ok; }

private:
    CZlEntGrp* m_grp;
    int m_ok = 0;
    bool m_made = false; // copies are in place and must be removed
};
