#pragma once
// The one door of the SXF exchange into the SXF libraries: UTF-16 texts in and out, code page 932
// (the drawing's coded form) inside, and the library chosen by CZlBase::sm_bSXF_APIMode at every
// call. Results are the library's, unchanged; after a failure the caller takes the message with
// SXF_PopMsg. One file is open per process; everything runs on one thread at a time.

#include <QString>

// Table codes and assembly types of the calls below.
enum : int {
    kSxfTabLayer = 1,
    kSxfTabPreColor = 2,
    kSxfTabUserColor = 3,
    kSxfTabPreLType = 4,
    kSxfTabUserLType = 5,
    kSxfTabWidth = 6,
    kSxfTabFont = 7,
};
enum : int { kSxfAsmSheet = 1, kSxfAsmFigure = 2, kSxfAsmCurve = 3 };

// Byte sizes of the buffers the libraries take: paths and header texts, feature names.
constexpr int kSxfPathBuf = 260;
constexpr int kSxfNameBuf = 256;

// Opens a file (mode 0 read, 1 write). The second int is not passed on: the feature-comment
// library always receives 1 there, the AP202 library 2. Null header texts reach the library
// as zero-filled buffers. A path or header text that does not fit its buffer in code page 932
// is refused with -1 before the library is called (SXF_PopMsg then tells why).
int SXF_Open(const QString& path, int mode, double tol1, double tol2, double reserved, int level,
                         int unused, const QString* header1, const QString* header2, const QString* header3,
                         const QString* header4);
int SXF_Close();
// The next record of a table into the caller's record; > 0 its code.
int SXF_ReadTable(int table, void* record, int* end);
int SXF_WriteTable(int table, const void* record);
// The next feature of the current assembly; the record stays the library's until SXF_DeleteFeature.
int SXF_ReadNextFeature(QString& name, void** record, int* end);
int SXF_WriteNextFeature(const QString& name, const void* record);
int SXF_ReadAssemblyName(int type, void** record, int* end);
int SXF_WriteAssemblyName(int type, const void* record);
int SXF_DeleteFeature(const QString& name, void** record);
// The same two calls with the name as the library's bytes (kSxfNameBuf + 1 of room), for the
// readers that walk every feature of a file.
int SXF_ReadNextFeatureCoded(char* name, void** record, int* end);
int SXF_DeleteFeatureCoded(const char* name, void** record);
// The name a library handed out, as text.
QString SXF_FeatureName(const char* name);
int SXF_DeleteAssembly(int type, void** record);
// The last failure: the two texts and the code (0 and empty texts when there is none).
int SXF_PopMsg(QString& text1, int* code, QString& text2);
