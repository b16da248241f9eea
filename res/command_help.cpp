// Help ids of commands.

#include "res/zil_res.h"

namespace {
constexpr UINT kCommandHelpBase = 0x10000; // help ids of commands start here
}

UINT _ZilGetCommandHelpID(UINT nID, int bReverse) {
    return bReverse == 0 ? nID + kCommandHelpBase : nID - kCommandHelpBase;
}
