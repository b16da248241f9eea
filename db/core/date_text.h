#pragma once
// Dates as drawings store them ((year - 1900) * 10000 + month * 100 + day), shown to automation
// clients as "%4d/%2d/%2d" (fields padded with blanks).

#include <QString>

#include <cstdint>

inline QString duDateText(int32_t value) {
    return QString::asprintf("%4d/%2d/%2d", value / 10000 + 1900, (value % 10000) / 100, value % 100);
}
