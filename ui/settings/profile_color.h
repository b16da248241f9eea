#pragma once
// CkProfileColor: the user colours, the construction-line colours, the extent colours and
// the used-colour list of the colour lists in "TvColr.ini" of the style folder, and the
// plotter pen colours of "penplot.col" in the program folder. Colours are Windows colour
// values (red in the low byte, then green, then blue).

#include "platform/win_types.h"
#include "ui/settings/profile.h"

class CkProfileColor : public CkProfile {
public:
    CkProfileColor();
    ~CkProfileColor() override;

    // Fills the given arrays from "UserColor", "CLineColor" and "ExtentColor" ("Color1" ..,
    // "%d %d %d" of red, green and blue); a null array skips its section. An empty first
    // entry leaves the whole array alone, an empty later one its element. Returns 1.
    int ReadColor(COLORREF* user, int nUser, COLORREF* cline, int nCline, COLORREF* extent, int nExtent);
    // Writes the given arrays in the same form. Returns 1.
    int WriteColor(const COLORREF* user, int nUser, const COLORREF* cline, int nCline, const COLORREF* extent,
                   int nExtent);
    // The used-colour list ("LstColor" of "ExtentColor", "%u" values joined by ","): at most
    // max colours, up to the first value that is 0 or no number. The count taken.
    int ReadExtColor(COLORREF* colors, int max);
    // Writes count colours as the used-colour list; the result of the write.
    int WriteExtColor(const COLORREF* colors, int count);
    // Fills count plotter pen colours from section "PenColor" of the program folder's
    // "penplot.col": 0 when "Color1" is empty or count is below 1, else 1.
    int ReadPlotterColor(COLORREF* colors, int count);

private:
    // One section's "Color" n entries into the array; 0 when the first entry is empty.
    int readSection(QStringView section, COLORREF* colors, int count);
    void writeSection(QStringView section, const COLORREF* colors, int count);
};
