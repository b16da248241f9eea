#include "db/geom/mvar.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>

double _CKMVar::sm_sin10 = 0.0;
double _CKMVar::sm_cos10 = 0.0;
double _CKMVar::sm_sin45 = 0.0;
double _CKMVar::sm_sinT[181] = {};
int _CKMVar::sm_bV4PiwCnvMode = 0;
thread_local int _CKMVar::sm_bMustHasCrossP = 0;
int _CKMVar::sm_bAutoExExist = 1;
int _CKMVar::sm_bAutoExMiddle = 1;
int _CKMVar::sm_bAlsoInLoop = 0;
int _CKMVar::sm_nNaviLimit = 5;
int _CKMVar::sm_iTxSw = 0;
int _CKMVar::sm_cnTxSize = 10;
int _CKMVar::sm_nPrmCharSz = 0;
unsigned _CKMVar::sm_uRPicSrchFlags = 0xF07;
QString _CKMVar::sm_pathSrchRef0;
QString _CKMVar::sm_pathSrchRef1;
QString _CKMVar::sm_pathSrchRef2;
int _CKMVar::sm_bEmbedRef = 0;
int _CKMVar::sm_bSXFConvert = 0;
int _CKMVar::sm_nLenPrecision = 6;
int _CKMVar::sm_nAngPrecision = 6;
int _CKMVar::sm_nCalcPrecision = 6;
int _CKMVar::sm_iPmode = 1;
int _CKMVar::sm_bGridForceDraw = 0;
std::atomic<int> _CKMVar::sm_bDxfInterrupt{0};
int _CKMVar::sm_bDxfLoadForceReViPS = 0;
int _CKMVar::sm_bUseOpenDirectIF = 0;
int _CKMVar::sm_bDragDraw = 0;
int _CKMVar::sm_bFreeOffDrawBmp = 0;
double _CKMVar::sm_dAngleOctalJudge = 45.0;
double _CKMVar::sm_dRatioOctalJudge = 1.0;

void _CKMVar::_ckResetCurveSwitches() {
    sm_bMustHasCrossP = 0;
    sm_bAutoExExist = 1;
    sm_bAutoExMiddle = 1;
}

void _CKMVar::_ckInitConsts() {
    constexpr double deg = std::numbers::pi / 180.0;
    // The exact values of the system (sin 45 is the rounded sqrt(1/2), not sin(pi/4) of the library).
    sm_sin10 = 0.17364817766693033;
    sm_cos10 = 0.984807753012208;
    sm_sin45 = 0.7071067811865476;
    for (int i = 0; i < 180; ++i) sm_sinT[i] = std::sin(i * deg / 2);
    sm_sinT[180] = 1.0;
}

void _CKMVar::_ckResetConsts() {
    sm_sin10 = sm_cos10 = sm_sin45 = 0.0;
    std::fill(std::begin(sm_sinT), std::end(sm_sinT), 0.0);
}
