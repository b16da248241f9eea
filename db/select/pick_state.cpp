/*
 * Holds the values that hit tests compare against and keeps the tolerance's derived squares in
 * step by sending each change through _kSetSelectTolr. A trace swaps the drawing and tolerance but
 * leaves the surface, using one static backup slot that the scope class saves and restores so that
 * traces can nest. The box test at the end reads the same thresholds to rank edges against the
 * inside.
 */
#include "db/select/pick_state.h"

#include "db/core/base.h"
#include "db/geom/distance.h"
#include "db/geom/polygon.h"

double CZlBase::sm_dTolr = 0.0;
double CZlBase::sm_dTolrp2 = 0.0;
double CZlBase::sm_dTolrp2m = 0.0;
// Matches what _kSetSelectTolr gives for tolerance 0.
double CZlBase::sm_dTolrp2mt = -0.000001;
CZlBase* CZlBase::sm_pcBaseBak = nullptr;
double CZlBase::sm_dTolrBak = 0.0;
int _CSelGt::sm_bSelGt = 0;

namespace {
CKDC* g_selKDC = nullptr; // surface installed for picking
} // namespace

void _kPreSelect(CZlBase* base, double tolr, CKDC* dc) {
    CZlBase::sm_pcBase = base;
    g_selKDC = dc;
    _kSetSelectTolr(tolr);
}

void _kBeginTrace(CZlBase* base, double tolr) {
    CZlBase::sm_pcBaseBak = CZlBase::sm_pcBase;
    CZlBase::sm_dTolrBak = CZlBase::sm_dTolr;
    CZlBase::sm_pcBase = base;
    _kSetSelectTolr(tolr);
}

void _kEndTrace() {
    CZlBase::sm_pcBase = CZlBase::sm_pcBaseBak;
    // Setting the tolerance through the function also rebuilds the three derived squares.
    _kSetSelectTolr(CZlBase::sm_dTolrBak);
}

_CTraceScope::_CTraceScope(CZlBase* base, double tolr)
    : m_pBaseBak(CZlBase::sm_pcBaseBak), m_dTolrBak(CZlBase::sm_dTolrBak) {
    // The initialisers have already kept the outer backup, which this call overwrites.
    _kBeginTrace(base, tolr);
}

_CTraceScope::~_CTraceScope() {
    // This must come first, because it reads the backup slot that the next two lines refill.
    _kEndTrace();
    CZlBase::sm_pcBaseBak = m_pBaseBak;
    CZlBase::sm_dTolrBak = m_dTolrBak;
}

void _kSetSelectTolr(double tolr) {
    CZlBase::sm_dTolr = tolr;
    CZlBase::sm_dTolrp2 = tolr * tolr;
    CZlBase::sm_dTolrp2m = CZlBase::sm_dTolrp2 / 10.0;
    CZlBase::sm_dTolrp2mt = CZlBase::sm_dTolrp2m - 0.000001;
}

double _kGetSelectTolr() { return CZlBase::sm_dTolr; }
double _kGetSelectTolrp2() { return CZlBase::sm_dTolrp2; }
CZlBase* _kGetSelectCZlBase() { return CZlBase::sm_pcBase; }
CKDC* _kGetSelectKDC() { return g_selKDC; }
CKDC* _kGetSelectCKDC() { return nullptr; }
double _kGetSelDcDdaTolr() { return g_selKDC ? CZlBase::sm_dTolr / 16.0 : 0.0; }
double _kGetSelDcDdaTolrp2() { return g_selKDC ? CZlBase::sm_dTolrp2 / 256.0 : 0.0; }

// The nearest edge within t squared / 10 beats the inside, which beats a farther edge
// within t squared.
int _kSelectBox(const tagDVT2D* pt, const tagDVT2D* c, int* part, double* dist2) {
    int best = -1;
    double d = 0.0;
    for (int i = 0; i < 3; ++i) {
        double e = 0.0;
        kDistp2Of_PntToLine(pt, &c[i], &c[i + 1], &e);
        if (best < 0 || e < d) {
            best = i;
            d = e;
        }
    }
    double e = 0.0;
    kDistp2Of_PntToLine(pt, &c[3], &c[0], &e);
    if (e < d) {
        best = 3;
        d = e;
    }
    if (d <= CZlBase::sm_dTolrp2m) {
        if (part) *part = best;
        if (dist2) *dist2 = d;
        return 1;
    }
    if (_kIsInsideBox(pt, c)) {
        if (part) *part = 4;
        // An inside hit reports a value just under the near-edge limit. With tolerance 1 that is
        // 0.099999, which ranks it ahead of an edge at 0.5.
        if (dist2) *dist2 = CZlBase::sm_dTolrp2mt;
        return 1;
    }
    if (d <= CZlBase::sm_dTolrp2) {
        if (part) *part = best;
        if (dist2) *dist2 = d;
        return 1;
    }
    return 0;
}
