#pragma once
// Conversion of a DWG file into a DXF file, used by the engine's passes over ".dwg" sources.

#include <QString>

#include <optional>

namespace morrit {

// Converts the DWG `source` into a DXF file inside `tempFolder` (a private folder of the
// process) and answers the DXF's path, or none when the conversion failed, with the reason in
// `message` when given (the converter's own words where it said why). The caller removes the
// DXF when done with it.
std::optional<QString> convertDwg(const QString& source, const QString& tempFolder, QString* message = nullptr);

} // namespace morrit
