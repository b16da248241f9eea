#pragma once
// What the drawing surface reads of its database: the drawing environment's pen widths,
// plot-pen switch, text display mode and plot scale, the display filter and the document's
// registered surface. Each query answers 0 (or null) when there is no database or the value
// cannot be had, and the surface then uses its fallbacks (thinnest pens, text mode 0, plot
// scale 1, no filter, no registered surface).

class CKDC;
class CZilDocBase;
class CZlBase;
class _CZlFilterECPLLG;

namespace kdcenv {
// 1 with the plot-pen-width switch of the environment.
int plotPenSwitch(const CZlBase* base, int& on);
// 1 with the plot pen width (millimetres) of zero-based pen entry i.
int plotPenWidth(const CZlBase* base, int i, double& width);
// 1 with the display pen width (device units) of zero-based pen entry i.
int dispPenWidth(const CZlBase* base, int i, int& width);
// 1 with the text display mode (0, 1 or 2).
int textMode(const CZlBase* base, int& mode);
// 1 with the plot scale of the drawing (model units per paper unit).
int plotScale(const CZlBase* base, double& scale);
// The display filter of the database.
_CZlFilterECPLLG* displayFilter(CZlBase* base);
// The registered surface of a document, or of the document owning a database.
CKDC* findRegKDC(CZilDocBase* doc);
CKDC* findRegKDC(CZlBase* base);
} // namespace kdcenv
