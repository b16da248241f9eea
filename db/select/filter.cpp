#include "db/select/filter.h"

// Filters are not built yet: nothing counts as shown.
int _CTvFilter::coIsVisCP(const MCOLOR&, int) const { return 0; }
