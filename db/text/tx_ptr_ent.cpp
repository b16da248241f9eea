#include "db/text/tx_ptr_ent.h"

CZlTxPtrEnt::CZlTxPtrEnt() = default;
CZlTxPtrEnt::~CZlTxPtrEnt() = default;
