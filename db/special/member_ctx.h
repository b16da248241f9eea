#pragma once
// While an entity hands work to its member group: the group's drawing is remembered and,
// with a surface, the surface's current group is the member group and its print-splitting
// switch (selected entities only) is off. Everything is put back at the end. Blocks and file
// references share the one context of the block.

#include "db/special/block.h"

namespace zlmember {

using Context = CZlBlkMemberCtx;

} // namespace zlmember
