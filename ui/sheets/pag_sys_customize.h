#pragma once
// The system options page. Only its picture-file test is used so far (by the data-folder
// settings); the page itself comes with the options sheet.

#include <QString>

class CPagSysCustomize {
public:
    // 1 when the file can be opened for reading and its extension (the text after its last
    // ".") equals ext without regard to case. Otherwise message 2101 (cannot be read) or 2110
    // (another extension) with the path, and 0.
    static int IsFileNameOK(const QString& path, const QString& ext);
};
