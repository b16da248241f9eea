#pragma once
// common_lib_AP202: SXF files of the AP202 form (".p21"), with the calls, records, end flags and
// end codes of common_lib (common_lib.h) under names ending "_AP202". Open in mode 0 reads the
// whole file (a regular file of at most 512 MiB), resolves its instance graph and keeps the
// tables, assemblies and features until close; level must be 2 and form 2. A file of feature
// comments is refused with 10022. A reference to a missing instance, a cycle of references or
// an instance past the limits fails with 10025, a drawn item nothing holds with 57001.
// Open in mode 1 prepares a new file that close writes whole through the atomic writer (on any
// failure the old file stands), all of it plain ASCII. A feature the form has no instances for
// (a marker code outside 1 to 7, a piece of a composite curve that is no curve) is refused with
// 30016 and a text saying so; a fill or placement naming a composite curve or figure never
// written makes close fail with 10025.

#if defined(_WIN32)
#define SXF_AP202_API
#else
#define SXF_AP202_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

SXF_AP202_API int SXFopen_AP202(const char* path, int mode, double tolerance, double angleTolerance,
                                double reserved, int level, int form, const char* header1,
                                const char* header2, const char* header3, const char* header4);
SXF_AP202_API int SXFclose_AP202();
SXF_AP202_API int SXFread_table_AP202(int table, void* record, int* end);
SXF_AP202_API int SXFwrite_table_AP202(int table, const void* record);
SXF_AP202_API int SXFread_next_feature_AP202(char* name, void** record, int* end);
SXF_AP202_API int SXFwrite_next_feature_AP202(const char* name, const void* record);
SXF_AP202_API int SXFread_assembly_name_AP202(int type, void** record, int* end);
SXF_AP202_API int SXFwrite_assembly_name_AP202(int type, const void* record);
SXF_AP202_API int SXFdelete_feature_AP202(const char* name, void** record);
SXF_AP202_API int SXFdelete_assembly_AP202(int type, void** record);
SXF_AP202_API int SXFPopMsg_AP202(char* text1, int* code, char* text2);

#ifdef __cplusplus
}
#endif
