#pragma once
// The head section of a native drawing file: the writer of the whole chain of sub-sections
// (attributes, picture information, properties, reference record, environment, defaults, grid
// reference, parameter count, extended environment) and its reader, which the whole-file
// reader calls between reading the directory and revision and reading the entities.

#include "platform/win_types.h"

#include <cstdint>

namespace plat {
class CFile;
}
class CZlBase;

namespace zlnative {

// What the head of the next write announces.
struct HeadCounts {
    DWORD entities = 0; // entity records the entity section will hold
    int32_t params = 0; // parameters the file keeps
};

// The counts for the drawing's target revision and write switches: a symbol write counts the
// selected entities of the root group and the symbol record, a selection write the selected
// entities, a whole write every entity of the root group (without markups below revision 18);
// each adds the records the down-conversions of older revisions make. Parameters: all from
// revision 16, else without those of the newest kind.
HeadCounts ckGetHeadCounts(CZlBase& base);

// Writes the head section at the file's position for the drawing's target revision, after
// storing the counts in the picture information and the head; the section's length in bytes.
// Write errors raise the file layer's exceptions.
DWORD ckWriteHeadSect(CZlBase& base, plat::CFile* file);
// The same with the counts given.
DWORD ckWriteHeadSect(CZlBase& base, plat::CFile* file, const HeadCounts& counts);

// Reads the head section whose place the drawing's directory gives, in the drawing's file
// revision (both read by the caller before): sub-sections 0, 1, 3 (required), 2, the
// environment (environment mode bit 0: all of it, else the paper scale value and the
// dimension text offset; bit 1: also the line styles), the defaults when readDefs is set, the
// grid reference and the parameter count; then the revision-6 print angle repair, the layer
// reset unless keepLayers, and the extended environment record. 1 on success, 0 when a
// required sub-section is missing or any sub-section is short or damaged (the drawing is then
// partly filled and must be dropped).
int ckReadHeadSect(CZlBase& base, plat::CFile* file, int readDefs, int envMode, int keepLayers);

// Sub-section 100 of the drawing's target revision: font table, snap rounding, print switches
// and origin, the point text option, layer lock colours, decimals and the layer colour
// switches by revision.
void ckWrite_ZilEnv(CZlBase& base, plat::CFile* file);
// Reads it back (absent: success, nothing changed but the snap rounding step). Print
// switches, origin, point text option and decimals are taken only with environment mode bit
// 0, the layer switches and colours only with keepLayers.
int ckRead_ZilEnv(CZlBase& base, plat::CFile* file, int envMode, int keepLayers);

} // namespace zlnative
