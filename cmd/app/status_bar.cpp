#include "cmd/app/status_bar.h"

// No window is the program's status bar yet: every display is dropped.

void _ckDispMsg(const QString& text, QStatusBar* bar) {
    (void)text;
    (void)bar;
}

void _ckDispCmd(const QString& name, const QString& subName, QStatusBar* bar) {
    (void)name;
    (void)subName;
    (void)bar;
}

void _ckDispXY(double x, double y, const double* unit, QStatusBar* bar) {
    (void)x;
    (void)y;
    (void)unit;
    (void)bar;
}

void _ckDispXY2P(double x1, double y1, double x2, double y2, const double* unit, QStatusBar* bar) {
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
    (void)unit;
    (void)bar;
}
