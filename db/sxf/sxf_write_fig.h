#pragma once
// Composite figures of the SXF writer: the figures of tolerance frames, leaders and datums, of
// symbols with members, of blocks and of file references (nested to any depth), and their
// placements ("SFIG_LOCATE").
//
// Every figure is entered under the position of its entity: the indexes of the enclosing
// references and blocks from the sheet down, then the entity's own index. A placement names the
// figure entered for the same position; a placement without one is not written (the output
// box says so).
//
// Order in which the figures write their members (the definition passes of composite curves
// and raster figures must define them in the same order): the root group's tolerance entities
// and symbols in entity order (a tolerance entity: the entities of its decomposition; a symbol:
// its members in order, a tolerance member through its decomposition), then the references and
// blocks as CZlEntGrp::_ckWriteSXFRefEnt walks them.

#include <QString>

#include <vector>

class CZlEnt;
class CZlEntGrp;

namespace sxffig {

// Forgets the figures of the previous write.
void reset();

// The members of the symbol at index of grp as its figure writes them (construction lines
// left out); empty when the next entity is not a member of it.
std::vector<CZlEnt*> symbolMembers(CZlEntGrp& grp, int index);

// The file-name part of a name or path: after its last "/" or "\", without the extension.
QString fileNamePart(const QString& name);

// Whether a definition pass has anything to define: fills, paints or raster images among the
// entities the tolerance and symbol figures of grp write (tolerance = true), or among the
// members of its references and blocks at any depth (tolerance = false).
bool hasLoopsOrRasters(CZlEntGrp& grp, bool tolerance);

} // namespace sxffig
