#pragma once
// What the last DXF write of this thread left out or stopped at: the entity kinds that no
// DXF record stands for, each with how many entities of it were left out of the file; the
// kind whose writer stopped the write; and the system's error of a file write that failed.

#include <utility>
#include <vector>

// (type code, count) in the order of the type codes; empty when every entity was written.
std::vector<std::pair<int, int>> kDxfLeftOutKinds();
// The type code of the entity whose writer failed and stopped the write; 0 when no writer did.
int kDxfFailedKind();
// The system's error number of the failed file write; 0 when the file was not the cause.
int kDxfWriteOsError();

// The writer's side: a write starts its account afresh, records the kind that stopped it
// (the first one met, which for nested blocks is the innermost) and the error of its file.
void kDxfResetWriteAccount();
void kDxfSetFailedKind(int type);
void kDxfSetWriteOsError(int err);
