#pragma once
// Merge steps of the attribute maps (font, entity attribute, parts list, dimension, fill,
// pointer and tolerance maps): one check byte per attribute (bit 0 chosen, bit 6 not
// applicable, bit 7 differing) folded together with the accumulated value over the edited
// entities.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

class MCOLOR;

// Each step takes the accumulated check byte and value and the entity's check byte and value.
// With bit 7 already set nothing changes and 0 is returned; otherwise 1. An accumulated byte
// that was not applicable takes the entity's value (and bit 7) when the entity's byte is
// applicable; an applicable one gets bit 7 when the entity's byte is not applicable or the
// values differ.

// 8-bit values compared as signed bytes.
int _ckMergeMapByte(BYTE& map, BYTE& value, BYTE entMap, BYTE entValue);
// 32-bit integers.
int _ckMergeMapInt(BYTE& map, int32_t& value, BYTE entMap, int32_t entValue);
// Reals differing when the difference is not strictly within (-1e-6, 1e-6).
int _ckMergeMapReal(BYTE& map, double& value, BYTE entMap, double entValue);
// Two reals, equal when both differences lie within 1e-6.
int _ckMergeMapVt(BYTE& map, tagDVT2D& value, BYTE entMap, const tagDVT2D& entValue);
// Colours (index and direct value).
int _ckMergeMapColor(BYTE& map, MCOLOR& value, BYTE entMap, const MCOLOR& entValue);
// Direction vectors, equal when their atan2 angles differ by less than 1e-6.
int _ckMergeMapDir(BYTE& map, tagDVT2D& value, BYTE entMap, const tagDVT2D& entValue);
// The masked bits of a byte; taking the value replaces only those bits.
int _ckMergeMapBits(BYTE& map, BYTE& value, BYTE entMap, BYTE entValue, BYTE mask);
