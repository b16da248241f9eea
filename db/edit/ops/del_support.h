#pragma once
// Helpers of the delete, insert and split edits and their undo records: index lists, the
// touch list across structural changes, the member runs of symbols and the join bytes of
// dimension chains.

#include <vector>

class CKDReg2D;
class CKIntAr;
class CZlEnt;
class CZlEntGrp;

namespace zledit {

// --- index lists ---
// The caller's list, or when it is null the group's selection, ascending without repeats.
std::vector<int> resolveList(CZlEntGrp* grp, const CKIntAr* list);
// Every index lies in 0..count-1.
bool inRange(const std::vector<int>& list, int count);
bool inRange(int n, const int* list, int count);
// The indexes first, first + 1, ..., first + n - 1.
std::vector<int> run(int first, int n);
// Strictly ascending.
bool isAscending(int n, const int* list);

// The group's entities in the order of former indexes (order[i]: the entity now at i moves
// from order[i]); the selection record and the touch list follow their entities.
void applyOrder(CZlEntGrp& g, const std::vector<int>& order);

// --- touch list ---
// The sorted indexes were removed: their entries go, the others move down.
void touchRemoved(CZlEntGrp* grp, int n, const int* sorted);
// Entities were inserted at the sorted final indexes: the entries move up.
void touchInserted(CZlEntGrp* grp, int n, const int* sortedFinal);
// The entities from first on were removed from the end of the group.
void touchCut(CZlEntGrp* grp, int first);

// --- symbol member runs (a symbol's members are the entities after it with a non-zero
// symbol byte, up to the next symbol) ---
// Length of the run starting at first.
int symbMemberRunLength(CZlEntGrp* grp, int first);
// For the listed symbols with members: run starts and lengths, and the popped-in members.
// The total member count (0 when none is listed).
int symbMemberLists(CZlEntGrp* grp, int n, const int* list, std::vector<int>& starts, std::vector<int>& lengths,
                    std::vector<int>& popped);
// Releases the run at first (pop-in bit and symbol byte cleared); region (when given) grows
// by their extents. The run length.
int disableSymbMembers(CZlEntGrp* grp, int first, CKDReg2D* region);
// Gives the runs symbol byte 1 again.
void enableSymbMembers(CZlEntGrp* grp, int k, const int* starts, const int* lengths);
// Pops the listed entities in (pop-in bit and symbol byte 1), a leading symbol skipped;
// selected with select.
void popInSymbMembers(CZlEntGrp* grp, int n, const int* list, int select);

// --- joined dimension chains ---
// For every listed joined dimension, the first and last index of its chain. The count.
int dimJoinTerminals(CZlEntGrp* grp, int n, const int* list, std::vector<int>& firsts, std::vector<int>& lasts);
// The join byte (0 not joined, 2 first, 1 following, 3 following and starting a layer) and
// the sw1 switch of a dimension; 0 for anything else.
int dimJoinMark(CZlEnt* ent);
int dimSw1(CZlEnt* ent);
void setDimJoinMark(CZlEnt* ent, int mark);
void setDimSw1(CZlEnt* ent, int on);
// Repairs the chain first..last for the deleted dimension at index (Algorithms of the
// delete action); region grows by the refreshed dimensions.
void repairDimChain(CZlEntGrp* grp, int index, int first, int last, CKDReg2D* region);
// Whether the entity is an ordinate origin (a coordinate dimension of kind 24) and how many
// coordinate dimensions after it depend on it.
bool isOrdinateOrigin(CZlEntGrp* grp, int index, int* dependents);

} // namespace zledit
