#include "db/special/toler.h"

CZlToler::CZlToler() = default;
CZlToler::~CZlToler() = default;
int CZlToler::ckType() { return 60; }

int CZlToler::ckDrawFig(CKDC*) { return 0; }
int CZlToler::ckPrintFig(CKDC*) { return 0; }
int CZlToler::ckDrawStr(CKDC*) { return 0; }
int CZlToler::ckPrintStr(CKDC*) { return 0; }

int _CMbTolerD::coGetDatumList(QStringList&, QString&, int) const { return 0; }

int CZlToler::ckChxGtD(const _CTvTolerD&) { return 0; }
int CZlToler::coGetDatumList(QStringList&, QString&) { return 0; }
