#pragma once
// The batch converter's function interface for an outside host: converting one file, preparing
// a list of conversions for the converter program, the revision of older files, the DXF/DWG
// parameter file and layouts, two settings dialogs, and the old-format save log. Strings are
// UTF-16. The host binds the plain exports by name and the four typed ones by their full
// (C++) names.

#include <cstdint>

extern "C" {
// Reads the line types, colours and drawing environment once.
void InitCvZil();
// Converts source to destination (kind: see cv_data.cpp); log null or empty for none, a
// path without extension for "convert.log" in that folder. 1 on success, 0 on failure.
int CvDataZil(const char16_t* source, const char16_t* destination, int kind, const char16_t* log);
// Rewrites the list file for the converter program, converting current-revision ".piw" and
// ".syw" sources into temporary copies; writes the rewritten list's path with its zero to
// buffer and returns its length, or 0 (buffer untouched) when no copy was needed or anything
// failed. The plain form takes the buffer to hold kCvPathUnits units.
int MakeCvList(const char16_t* listFile, char16_t* buffer);
int MakeCvListN(const char16_t* listFile, char16_t* buffer, int bufferUnits);
// Deletes the rewritten list and the temporary copies.
void KillCvList();
// 0 unknown or unreadable, 1 a native file of a current layout, 2 of the early layouts, 3 an
// old-version picture file.
int GetVersionPIW(const char16_t* path);
void SetDXFParam(const char16_t* path);
// Shows the old-format save settings dialog (nothing without a GUI application or the UI
// library).
void DlgOldvState(void* parent, int value);
// Shows the DXF/DWG input (input non-zero) or output parameter dialog and splits the chosen
// parameter file into its folder (with the final separator) and its name; both empty without
// a GUI application, the UI library, or room in a buffer. The plain form takes each buffer to
// hold kCvPathUnits units.
void DlgDxfParam(void* parent, char16_t* folder, char16_t* name, int input);
void DlgDxfParamN(void* parent, char16_t* folder, int folderUnits, char16_t* name, int nameUnits, int input);
// Layout name at index in code page 932 with its zero into buffer of bufferBytes bytes (empty
// for an index out of range; nothing written without room for the zero).
void GetDxfLayoutNameN(long index, char* buffer, int bufferBytes);
// 1: there is no resource meter to ask on this system.
int CheckResource();
// Deletes the old-format save log when its settings ask for that.
void ClearOvLog();
}

// Typed exports (C++ linkage).
int GetDxfPrmPaper();
int GetDxfPrmOldCnv();
int GetDxfLayoutCnt(const char16_t* path);
// The plain form takes the buffer to hold kCvPathUnits bytes.
void GetDxfLayoutName(long index, char* buffer);

namespace tvanecv {
// The buffer size the plain forms assume.
constexpr int kCvPathUnits = 260;
// Tests: the host executable whose folder's parent is the base folder (empty: this process's).
void setHostExeForTests(const char16_t* path);
// Tests: the user-interface library loaded for the dialogs (empty: the installed one beside
// this library).
void setUiLibraryForTests(const char16_t* path);
} // namespace tvanecv
