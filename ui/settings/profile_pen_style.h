#pragma once
// CkProfilePenStyle: the dash patterns of the user line types and the extent line type, one
// text line each ("Line1" .. of sections "UserLine" and "ExtentLine") in "TvLtyp.ini" of the
// style folder: the segment count, the pattern length and each segment length ("%d %f" and
// " %f" per segment).

#include "db/draw/ltype.h"
#include "ui/settings/profile.h"

class CkProfilePenStyle : public CkProfile {
public:
    // Segments a record holds.
    static constexpr int kMaxSegments = 20;
    // Places of the user line types and the extent line type in the process-wide table.
    static constexpr int kFirstUserType = 8;
    static constexpr int kUserTypes = 8;
    static constexpr int kExtentType = 16;

    CkProfilePenStyle();
    ~CkProfilePenStyle() override;

    // Fills the records from the file; a null pointer skips its section. An empty Line1
    // leaves every record of the section alone, an empty later line its own record. A count
    // above 20 is taken as 20. Returns 1.
    int ReadStyle(tagZlLTypeData* user, int nUser, tagZlLTypeData* extent, int nExtent);
    // Deletes both sections and writes Line1 .. of each from the records (a null pointer
    // writes nothing for its section). Returns 1.
    int WriteStyle(const tagZlLTypeData* user, int nUser, const tagZlLTypeData* extent, int nExtent);

    // Start-up: reads the 8 user line types and the extent line type into the process-wide
    // line-type table, keeping the pattern in place of one that could not be drawn (no
    // length, or no segment length at all), and has the device table made again. Returns 1.
    static int LoadLineTypeTable();

    // The text of one record ("%d %f" and " %f" per segment).
    static QString FormatRecord(const tagZlLTypeData& record);
    // Reads a record's text into it; false for an empty text (the record is left alone).
    static bool ParseRecord(QStringView text, tagZlLTypeData& record);

private:
    void readSection(QStringView section, tagZlLTypeData* records, int count);
    void writeSection(QStringView section, const tagZlLTypeData* records, int count);
};
