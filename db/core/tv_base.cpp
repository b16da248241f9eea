#include "db/core/tv_base.h"

_CZlSR _CTvBase::sm_ckSR;
