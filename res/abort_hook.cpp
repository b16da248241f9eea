// The abort hook polled by long operations.

#include "res/zil_res.h"

// Set and cleared only by the operations themselves; threads starting or ending leave it alone.
ZilAbortProc __ZilAbortProc = nullptr;
