#pragma once
// What the commands' option strings share: the integers at their head and, after them, the
// paper-scale text and the command's remembered values.

#include <QString>

class CKOperate;

// Reads count integers, each followed by '_', from pos on (blanks and a sign allowed before the
// digits) and moves pos past them; false unless all are read.
bool ckTakeOptionInts(const QString& text, qsizetype& pos, int* out, int count);
// The paper-scale text, then "_%g" for each remembered value of the command: what follows the
// last '_' of the head. Empty without a drawing.
QString ckOptionStringTail(CKOperate* op);
// Applies what follows the head at pos: unless keepEnv the units and the paper scale (an empty,
// unreadable or zero scale text leaves the scale); the environment recomputed; the remembered
// values handed to the command; unless keepEnv the unit controls written; with refresh the
// property sheet refreshed.
void ckApplyOptionStringTail(CKOperate* op, const QString& text, qsizetype pos, int unitLen, int unitAng, int keepEnv,
                             int refresh);
