#pragma once
// Display functions of the status bar: the prompt with its command prefix in pane 1, the
// command prefix, and coordinates in panes 3 and 4. Each does nothing when the given window is
// not the program's status bar; that bar is not built yet, so nothing is shown.

#include <QString>

class QStatusBar;

// Pane 1: the command prefix and the text (a blank when the text is empty).
void _ckDispMsg(const QString& text, QStatusBar* bar);
// The command prefix: the mode name, else the command name, followed by ": "; empty when both
// are empty.
void _ckDispCmd(const QString& name, const QString& subName, QStatusBar* bar);
// Panes 3 and 4: x and y divided by the unit factor (null: 1).
void _ckDispXY(double x, double y, const double* unit, QStatusBar* bar);
// Panes 3 and 4 show the second point of a two-point input.
void _ckDispXY2P(double x1, double y1, double x2, double y2, const double* unit, QStatusBar* bar);
