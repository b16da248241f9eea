#include "db/text/font_global.h"

// The font table is not built yet: no stroke fonts are known.
int kGlobalInitFont(const char16_t*) { return 0; }
