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

#include <new>

// Null for codes without a class and when memory runs out.
CZlEnt* CZlEnt::ckCreate(int type, CZlEntGrp* grp) {
    switch (type) {
    case 1:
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
        return nullptr;
    }
}
