// Where the entity group's operations that are defined with other parts of the library live.

#include "db/core/ent_grp.h"

#include "db/core/entity.h"

// The entity section of the oldest layout is in db/file/records/v4_section.cpp.

// ckDraw is defined with the drawing of the database (db/draw/draw_db.cpp), ckDrawOLEServer
// with the server drawing (db/draw/server_draw.cpp).

// The selection operations are in db/select/ent_grp_sel.cpp.

// _ckOnIncZlEntWithFont is defined with the font tables (db/text/font_table.cpp).

// The counts of the balloons and markers and of the dimensions written for older revisions
// are in db/edit/ops/merge_txptr.cpp and dim_solve.cpp.

// Printing of the members is in ent_grp_print.cpp.
