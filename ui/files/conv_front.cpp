#include "ui/files/conv_front.h"

// The outside converter is not connected yet: nothing is converted.
int ConvertToPiw(const QString&, const QString&) { return 0; }
int ConvertFromPiw(const QString&, const QString&) { return 0; }
int ConvSXF2Piw(const QString&, const QString&) { return 0; }

extern "C" int TvanConvertToPiw(const char16_t* source, const char16_t* destination) {
    if (!source || !destination) return 0;
    return ConvertToPiw(QString::fromUtf16(source), QString::fromUtf16(destination));
}
