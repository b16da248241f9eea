#pragma once
// The outside DXF/DWG converter's settings: its registry keys under the current user
// (Software\Vorne\TvConv\2013LT\General, \DXF and \System Generation), the conversion
// parameter file to use with its dialog, a process-wide parameter-file override, and the
// conversion log "Convert.Log" of the style folder.

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// The default parameter file's name in the style folder.
inline constexpr char16_t kDefaultDxfParamFile[] = u"A2K標準_Fit；Dxf⇒Tvnﾍﾟﾝ1.pry";

// Creates each of the converter's three keys that is missing, with its default values; a
// key that exists is left as it is.
void Zilui_WriteConvRegDefaults();

// Sets the parameter file of every conversion while it is not empty (empty: none).
void Zilui_SetConvTempFile(const QString& name);
// The override (starting the library first when needed).
QString Zilui_GetConvTempFile();

// The parameter file to use: the override; else the stored "UserPrmFileName" when that file
// exists, the default file in the style folder when it does not; else "DefPrmFileName", or
// the default file. A single blank when the converter's key cannot be made.
QString Zilui_GetDxfParamPath();

// Shows the input (direction non-zero) or output (0) parameter dialog for the current
// parameter file and returns the file to use: the override when set, else the file the
// user confirmed, or the file the dialog started with when cancelled. A confirmed file is
// stored as "UserPrmFilename". A single blank after an error message when the converter's
// key cannot be made.
QString Zilui_DlgDxfParam(QWidget* parent, int direction);
// The same for programs that bind it by name: the file into out (outUnits units with the
// final zero); its length, or -1 (out empty when it has a unit) when it does not fit.
extern "C" int Zilui_DlgDxfParamBuf(QWidget* parent, int direction, char16_t* out, int outUnits);

// Appends one report to the conversion log: codes below 100 are input reports, 100-998
// output reports (less 100), 999 the end report; 0 starts a run (dashed line, extension,
// direction and start time), 1 and 2 report a file's success or failure. Other codes, a
// missing "StylePath" or a log that cannot be opened write nothing.
void Zilui_OutputDxfCnvLog(int code, const QString& path);
// Appends one line of its own (a line break follows) to the conversion log, under the same
// conditions.
void Zilui_OutputDxfCnvLogLine(const QString& line);

// Appends the reason a file's conversion failed, "path 理由: reason", after its failure report
// (same conditions as above).
void Zilui_OutputDxfCnvLogReason(const QString& path, const QString& reason);

namespace tvui {

// Tests: the clock of the log's times (empty: the local time); an invalid time stands for a
// time that cannot be determined.
void setConvLogClockForTests(std::function<QDateTime()> clock);

} // namespace tvui
