#include "db/special/datum.h"

CZlDatum::CZlDatum() = default;
CZlDatum::~CZlDatum() = default;
int CZlDatum::ckType() { return 62; }

int CZlDatum::ckDrawFig(CKDC*) { return 0; }
int CZlDatum::ckPrintFig(CKDC*) { return 0; }
int CZlDatum::ckDrawStr(CKDC*) { return 0; }
int CZlDatum::ckPrintStr(CKDC*) { return 0; }

_CTvDatumD* CZlDatum::thisDatumD() { return nullptr; }
