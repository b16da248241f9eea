#include "db/geom/karray.h"

#include <cstdio>
#include <cstdlib>

void tvdb::arrayIndexFault(int i, int n) {
    std::fprintf(stderr, "TvanDB: array index %d outside 0..%d\n", i, n - 1);
    std::abort();
}
