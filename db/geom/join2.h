#pragma once
// Joining two curve entities that lie on one carrier and overlap or touch into one new entity.

class CZlEnt;

// The entity covering both (line with line, circle or arc with circle or arc, oval or elliptic
// arc with oval or elliptic arc) into *out, owned by the caller: 1. 0 with *out null when
// they have no common carrier, their spans are disjoint or the pair is not joined. The new
// entity holds geometry only; the inputs are not changed.
int ckJoin2Ent(CZlEnt* first, CZlEnt* second, CZlEnt** out);
