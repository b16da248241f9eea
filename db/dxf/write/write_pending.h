#pragma once
// What the last DXF write of this thread could not write: the entity kinds that have no
// writer yet, each with how many entities of it were met, and the system's error of a file
// write that failed.

#include <utility>
#include <vector>

// (type code, count) in the order of the type codes; empty when every entity was written.
std::vector<std::pair<int, int>> kDxfUnwrittenKinds();
// The system's error number of the failed file write; 0 when the file was not the cause.
int kDxfWriteOsError();

// The writer's side: a write starts its account afresh and records the error of its file.
void kDxfResetWriteAccount();
void kDxfSetWriteOsError(int err);
