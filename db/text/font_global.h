#pragma once
// The process-wide font table of the database library. So far only its start-up; the table
// itself comes with the font attributes of texts.

// Builds the global font table from the stroke fonts of the folder and the installed
// TrueType families; 1 when stroke fonts were found. 0 until the font table is built.
int kGlobalInitFont(const char16_t* folder);
