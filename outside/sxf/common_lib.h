#pragma once
// common_lib: SXF feature-comment files (".sfc"). One file is open per process at a time.
// Texts are code page 932. Every function returns a negative value on failure; the code and
// texts of the failure are then taken with SXFPopMsg. Records are those of sxf_records.h,
// passed by address; the table, assembly or feature kind says which one.

#if defined(_WIN32)
#define SXF_COMMON_API
#else
#define SXF_COMMON_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opens a file: mode 0 reads it whole, piece by piece (a regular file of at most 4 GiB, no
// single comment above 256 MiB; a larger one is refused with 10010 and a text giving its size),
// mode 1 prepares a new file that close writes. tolerance, angleTolerance and reserved are
// taken as given; level must be 2; form must be 1 (feature comments). The four header texts
// (each may be null) go into FILE_NAME when writing: author, organization, originating system
// and authorization; reading ignores them. 0 on success.
SXF_COMMON_API int SXFopen_part21(const char* path, int mode, double tolerance, double angleTolerance,
                                  double reserved, int level, int form, const char* header1,
                                  const char* header2, const char* header3, const char* header4);
// Writes the file (mode 1) and closes it; records handed out and not given back are taken back.
// The file is written whole or not at all: on any failure (10002) the old file stands. After
// reading, the records are kept for the next open of the same unchanged file, which then reads
// nothing; a close with no file open lets them go.
SXF_COMMON_API int SXFclose_part21();

// Table codes: layers and text fonts by their position in the table (1, 2, ...); predefined
// colours and line types by the position of their name in the standard lists, user colours and
// user line types from 17 on; the nine standard widths (0.13 to 2.0) by their position, other
// widths from 10 on.
//
// Reads the next record of a table (1 to 7) into the caller's record; the result is its code
// (> 0); *end is set non-zero with the last record. 20041 to 20047 when none is left.
SXF_COMMON_API int SXFread_table(int table, void* record, int* end);
// Enters a record; the result is its code. 20024 for a layer name already entered.
SXF_COMMON_API int SXFwrite_table(int table, const void* record);

// Reads the next feature of the current assembly: its name (a buffer of 256 bytes) and a record
// that stays the library's (the caller reads it and does not change it) until
// SXFdelete_feature; *end is set non-zero with the last one.
SXF_COMMON_API int SXFread_next_feature(char* name, void** record, int* end);
// Writes a feature into the current assembly.
SXF_COMMON_API int SXFwrite_next_feature(const char* name, const void* record);

// Reads the header of the next assembly of a type (3 composite curves, 2 composite figures,
// 1 the sheet), each type in file order; it becomes the current assembly. *end is set non-zero
// with the last of its type; 20048 when none is left. The record is the library's until
// SXFdelete_assembly.
SXF_COMMON_API int SXFread_assembly_name(int type, void** record, int* end);
// Starts a new assembly; the result is its code (composite curves are referred to by it).
SXF_COMMON_API int SXFwrite_assembly_name(int type, const void* record);

// Gives back a record handed out by a read; *record is set to null.
SXF_COMMON_API int SXFdelete_feature(const char* name, void** record);
SXF_COMMON_API int SXFdelete_assembly(int type, void** record);

// Takes the last failure: *code and two texts (buffers of at least 257 bytes, either may be
// null): text1 the place (instance number and name, or the file), text2 a text of the library's
// own or empty. Code 0 and empty texts when there is none. Returns 0.
SXF_COMMON_API int SXFPopMsg(char* text1, int* code, char* text2);

#ifdef __cplusplus
}
#endif
