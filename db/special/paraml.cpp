#include "db/special/paraml.h"

CZlParaml::CZlParaml() = default;
CZlParaml::~CZlParaml() = default;
int CZlParaml::ckType() { return 44; }
