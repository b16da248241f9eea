#pragma once
// The process-wide pick state every hit test reads: the drawing and surface installed for
// picking and the pick tolerance with its squares; the four-corner box test.

#include "db/geom/dvt2d.h"

class CKDC;
class CZlBase;

// Installs the drawing and the surface (either may be null) and sets the tolerance.
void _kPreSelect(CZlBase* base, double tolr, CKDC* dc);
// Saves the installed drawing and tolerance (one level) and installs the given ones; the
// surface stays. _kEndTrace puts the saved pair back.
void _kBeginTrace(CZlBase* base, double tolr);
void _kEndTrace();

// A trace context for its lifetime (_kBeginTrace ... _kEndTrace) that also nests: the state
// the inner _kBeginTrace saves over is put back on leaving.
class _CTraceScope {
public:
    _CTraceScope(CZlBase* base, double tolr);
    _CTraceScope(const _CTraceScope&) = delete;
    _CTraceScope& operator=(const _CTraceScope&) = delete;
    ~_CTraceScope();

private:
    CZlBase* m_pBaseBak;
    double m_dTolrBak;
};
// Sets t, t squared, t squared / 10 and t squared / 10 - 0.000001.
void _kSetSelectTolr(double tolr);
double _kGetSelectTolr();
double _kGetSelectTolrp2();
CZlBase* _kGetSelectCZlBase();
// The surface installed for picking (null without one); used by the hit tests themselves.
CKDC* _kGetSelectKDC();
// Exported accessor kept for callers of the surface: always null.
CKDC* _kGetSelectCKDC();
// t / 16 and t squared / 256 while a surface is installed, else 0.
double _kGetSelDcDdaTolr();
double _kGetSelDcDdaTolrp2();
// Hit test of the box of corners c[0..3] (see the box rules in pick_state.cpp): part 0-3 an
// edge, 4 the inside; 1 on a hit with *dist2 its squared distance.
int _kSelectBox(const tagDVT2D* pt, const tagDVT2D* c, int* part, double* dist2);

// Holds the "picking for a tolerance frame" switch for its lifetime.
class _CSelGt {
public:
    explicit _CSelGt(int on) : m_saved(sm_bSelGt) { sm_bSelGt = on; }
    _CSelGt(const _CSelGt&) = delete;
    _CSelGt& operator=(const _CSelGt&) = delete;
    ~_CSelGt() { sm_bSelGt = m_saved; }
    static int sm_bSelGt;

private:
    int m_saved;
};

// The record rule g.ckSelectTolr at the installed tolerance; *dist2 is written on a hit only.
template <class G>
int _kSelectTolrHit(const G& g, const tagDVT2D* pt, double* dist2) {
    double d = 0.0;
    if (!g.ckSelectTolr(pt, _kGetSelectTolr(), &d)) return 0;
    if (dist2) *dist2 = d;
    return 1;
}
