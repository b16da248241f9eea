#pragma once
// Stroke-font store: finds the stroke font files of a folder and hands out the strokes of one
// character at a time. Plain C exports; texts are UTF-16, destination buffers hold at least
// 256 units. All calls run on the calling thread without locking.

#define TVFONT_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Registers the default stroke font "DUdavUda.tsf" of the folder as font 0.
// Returns the number of fonts registered (0 or 1); 0 for a null or empty folder.
TVFONT_API int TvSetFontDirPath(const char16_t* folder);

// Id of the font whose full path matches (ignoring case); 0 when none matches.
TVFONT_API int TvGetFontID(const char16_t* path);

// Full path of a font (at most 255 units and a terminating zero); 0 for an unknown id.
TVFONT_API int TvGetFontPath(int id, char16_t* buffer);

// Lower-cased file name of a font without folder and extension; 0 for an unknown id.
TVFONT_API int TvGetFontName(int id, char16_t* buffer);

// Strokes of one character: a double-byte Shift-JIS code (lead x 256 + trail) or a single byte,
// which is looked up as its full-width form. On success sets the stroke count, the point count
// of each stroke and the per-stroke point arrays (x, y pairs on the 0-255 grid) and returns 1.
// The arrays belong to the store and stay valid until the library is unloaded.
TVFONT_API int TvGetFont(int id, int code, int* strokeCount, int** pointCounts, const double*** strokes);

#ifdef __cplusplus
}
#endif
