#pragma once
// Helpers of the drawing setting-file tests: a temporary home, ini files built from tables
// and read back as maps.

#include "platform/ini.h"
#include "tests/ui/settings_test_env.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tvtest {

// "Section/Key" -> value of every key of an ini file.
using IniMap = QMap<QString, QString>;

inline IniMap readIni(const QString& path) {
    IniMap out;
    for (const QString& s : plat::iniSectionNames(path))
        for (const QString& k : plat::iniKeyNames(path, s))
            out.insert(s + QLatin1Char('/') + k, plat::iniReadString(path, s, k).value_or(QString()));
    return out;
}

// The text of an ini file holding the map's keys, sections in first-seen order of keys.
inline QString iniText(const std::vector<std::pair<QString, QString>>& entries) {
    QString text;
    QString current;
    for (const auto& [path, value] : entries) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString sec = path.left(slash);
        if (sec != current) {
            text += QLatin1Char('[') + sec + QStringLiteral("]\r\n");
            current = sec;
        }
        text += path.mid(slash + 1) + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    return text;
}

inline std::vector<std::pair<QString, QString>> entriesOf(const IniMap& map, const QStringList& sectionOrder) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& s : sectionOrder)
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().section(QLatin1Char('/'), 0, 0) == s) out.emplace_back(it.key(), it.value());
    return out;
}

inline bool writeIni(const QString& path, const std::vector<std::pair<QString, QString>>& entries) {
    return writeBytes(path, utf16File(iniText(entries)));
}

// A temporary home; files by name inside it.
class SetFilesTest : public SettingsTest {
protected:
    QString path(const QString& name) const { return home() + QLatin1Char('/') + name; }
};

} // namespace tvtest
