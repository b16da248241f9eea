#include "db/text/tx_ptr_ent.h"

CZlTxPtrEnt::CZlTxPtrEnt() = default;
CZlTxPtrEnt::~CZlTxPtrEnt() = default;

int CZlTxPtrEnt::ckPrintFig(CKDC*) { return 1; }
int CZlTxPtrEnt::ckPrintStr(CKDC*) { return 1; }
int CZlTxPtrEnt::ckDrawFig(CKDC*) { return 1; }
int CZlTxPtrEnt::ckDrawStr(CKDC*) { return 1; }
