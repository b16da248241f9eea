/*
 * Turns an entity type code into a new object of the matching class. ckCreate first asks the test
 * hook, then runs the switch in newOf, and reports whether a null result came from an unknown code
 * or from lack of memory. ckCreateForRead builds on that report and throws in the second case
 * only. The hook's countdown is the one piece of shared state; it is atomic, so threads may create
 * entities while it runs.
 */
#include "db/core/entity.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "db/special/param_a.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/special/plist.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "db/special/sheet.h"
#include "db/special/symb.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/baln2.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/marker2.h"
#include "db/text/sytext.h"

#include "platform/file.h"

#include <atomic>
#include <new>

namespace {

// Creations left before the factory answers no memory; negative: no limit (test hook).
std::atomic<int> s_createsLeft{-1};

// Whether the hook lets one more creation through.
bool hookAllows() {
    // The exchange succeeds only if the count is still the value read; otherwise left is reloaded
    // and tested again, so two threads cannot use up the same creation. Zero is not decremented:
    // after a setting of 2, two calls pass and later ones fail until the hook is set again.
    int left = s_createsLeft.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (s_createsLeft.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

// Null for codes without a class (known false) and when memory runs out.
CZlEnt* newOf(int type, CZlEntGrp* grp, bool& known) {
    // Set before anything is constructed, so that a constructor that throws leaves the code marked
    // as known and the caller reports lack of memory.
    known = true;
    switch (type) {
    case 1:
        // The nothrow form gives null when the object's own memory cannot be had, and the
        // constructor is then not run. It does not stop exceptions from the constructor itself.
        return new (std::nothrow) CZlLine();
    case 2:
        return new (std::nothrow) CZlPoint();
    case 3:
        return new (std::nothrow) CZlCirc();
    case 4:
        return new (std::nothrow) CZlArc();
    case 5:
        return new (std::nothrow) CZlOval();
    case 6:
        return new (std::nothrow) CZlEarc();
    case 7:
        return new (std::nothrow) CZlHole();
    case 9:
        return new (std::nothrow) CZlSpline();
    case 10:
        return new (std::nothrow) CZlAText();
    // Codes 11 and 54 share a class, as do 25 and 49, and 45 and 53. The constructor is not given
    // the code, so the new object cannot tell from it which one was asked for.
    case 11:
    case 54:
        return new (std::nothrow) CZlSyText();
    case 12:
        return new (std::nothrow) CZlDiml();
    case 13:
        return new (std::nothrow) CZlDima();
    case 14:
        return new (std::nothrow) CZlDimo();
    case 15:
        return new (std::nothrow) CZlDimr();
    case 16:
        return new (std::nothrow) CZlDimb();
    case 17:
        return new (std::nothrow) CZlDimd();
    case 18:
        return new (std::nothrow) CZlDimc();
    case 19:
        return new (std::nothrow) CZlDimk();
    case 20:
        return new (std::nothrow) CZlDims();
    case 21:
        return new (std::nothrow) CZlLlin();
    case 22:
        return new (std::nothrow) CZlLtext();
    case 23:
        return new (std::nothrow) CZlBaln();
    case 24:
        return new (std::nothrow) CZlMarker();
    case 25:
    case 49:
        return new (std::nothrow) CZlFill();
    case 26:
        return new (std::nothrow) CZlPaint();
    case 27:
        return new (std::nothrow) CZlSymb();
    case 28:
        // Only codes 28, 29, 48 and 99 hand the group to the constructor; for the others grp is
        // ignored.
        return new (std::nothrow) CZlRsym(grp);
    case 29:
        return new (std::nothrow) CZlRpict(grp);
    case 30:
        return new (std::nothrow) CZlSheet();
    case 44:
        return new (std::nothrow) CZlParaml();
    case 45:
    case 53:
        return new (std::nothrow) CZlParamr();
    case 46:
        return new (std::nothrow) CZlPlist();
    case 48:
        return new (std::nothrow) CZlOleEnt(grp);
    case 55:
        return new (std::nothrow) CZlImgEnt();
    case 56:
        return new (std::nothrow) CZlBaln2();
    case 57:
        return new (std::nothrow) CZlMarker2();
    case 58:
        return new (std::nothrow) CZlNurbs();
    case 60:
        return new (std::nothrow) CZlToler();
    case 61:
        return new (std::nothrow) CZlTolLn();
    case 62:
        return new (std::nothrow) CZlDatum();
    case 70:
        return new (std::nothrow) CZlParamA();
    case 71:
        return new (std::nothrow) CZlDimz();
    case 99:
        return new (std::nothrow) CZlBlock(grp);
    default:
        // Separates this null from the one nothrow new returns.
        known = false;
        return nullptr;
    }
}

} // namespace

// made may be null, but then a null result does not show which failure it was. The hook is asked
// before the code is looked up, so a creation with an unknown code also uses up one of its count.
CZlEnt* CZlEnt::ckCreate(int type, CZlEntGrp* grp, Made* made) {
    bool known = true;
    CZlEnt* ent = nullptr;
    if (hookAllows()) {
        try {
            ent = newOf(type, grp, known);
        } catch (const std::bad_alloc&) {
            // A constructor that allocates more than the object itself.
            ent = nullptr;
        }
    } else if (CZlEnt* probe = newOf(type, grp, known)) {
        // The hook only needs to know whether the code has a class.
        probe->ckDel();
    }
    // With no object, known decides: code 8, which has no case in newOf, gives UnknownType, while
    // code 1 refused by the hook gives NoMemory.
    if (made) *made = ent ? Made::Entity : known ? Made::NoMemory : Made::UnknownType;
    return ent;
}

// A null result here means just one thing, a code without a class, since lack of memory leaves as
// an exception. Callers must still test for null.
CZlEnt* CZlEnt::ckCreateForRead(int type, CZlEntGrp* grp) {
    Made made = Made::Entity;
    CZlEnt* ent = ckCreate(type, grp, &made);
    if (made == Made::NoMemory) throw plat::CMemoryException();
    return ent;
}

// Any negative argument lifts the limit, 0 makes the very next creation fail, and 3 lets three
// through first. The count is global to the process, so a limit stays in force until it is set
// again.
void CZlEnt::s_ckFailCreateAfter(int creations) { s_createsLeft.store(creations < 0 ? -1 : creations); }
