#include "ui/settings/profile_autosave.h"

#include "platform/ini.h"
#include "ui/settings/wide_conv.h"

#include <algorithm>

namespace {

const char16_t kSection[] = u"AutoSave";
const char16_t kLastSave[] = u"LastSave";
const char16_t kSubFolderStem[] = u"_ZilAsv_Temp";

QString orgKey(int i) {
    return QStringLiteral("OrgName") + QString::number(i);
}
QString tmpKey(int i) {
    return QStringLiteral("TmpName") + QString::number(i);
}

} // namespace

CkProfileAutoSave::CkProfileAutoSave() : CkProfile(nullptr, u"ZilAsv.ini") {
    SetCurSection(kSection);
}

CkProfileAutoSave::~CkProfileAutoSave() = default;

QString CkProfileAutoSave::SubFolderName(int n) {
    return QString::fromUtf16(kSubFolderStem) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int CkProfileAutoSave::ReadList(QStringList& keys, QStringList& files) {
    keys.clear();
    files.clear();
    int count = int(ReadInt(kSection, u"Count", 0));
    if (count <= 0) return 0;
    // Every pair takes two keys of the section: a larger count names pairs that are not there.
    const QString file = GetProfileName();
    const int held = file.isEmpty() ? 0 : int(plat::iniKeyNames(file, QString::fromUtf16(kSection)).size());
    count = std::min(count, held / 2);
    for (int i = 0; i < count; ++i) {
        const QString key = ReadText(kSection, orgKey(i));
        const QString tmp = ReadText(kSection, tmpKey(i));
        if (key.isEmpty() || tmp.isEmpty()) continue;
        keys.append(key);
        files.append(tmp);
    }
    return int(keys.size());
}

int CkProfileAutoSave::WriteList(const QStringList& keys, const QStringList& files) {
    const QString file = GetProfileName();
    if (file.isEmpty()) return 0;
    const QString lastSave = ReadText(kSection, kLastSave);
    const bool hadLastSave = plat::iniReadString(file, QString::fromUtf16(kSection), QString::fromUtf16(kLastSave)).has_value();
    const int count = int(std::min(keys.size(), files.size()));
    // The whole section in one rewrite of the file.
    QStringList lines;
    if (hadLastSave) lines.append(QString::fromUtf16(kLastSave) + QLatin1Char('=') + lastSave);
    lines.append(QStringLiteral("Count=") + QString::number(count));
    for (int i = 0; i < count; ++i) {
        lines.append(orgKey(i) + QLatin1Char('=') + keys.at(i));
        lines.append(tmpKey(i) + QLatin1Char('=') + files.at(i));
    }
    return plat::iniWriteSection(file, QString::fromUtf16(kSection), lines) ? 1 : 0;
}

int CkProfileAutoSave::AddItem(QStringView key, QStringView file) {
    if (key.isNull() || file.isNull()) return 0;
    QStringList keys, files;
    ReadList(keys, files);
    keys.append(key.toString());
    files.append(file.toString());
    return WriteList(keys, files);
}

int CkProfileAutoSave::DelItem(QStringView file) {
    if (file.isNull()) return 0;
    QStringList keys, files;
    ReadList(keys, files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files.at(i).compare(file, Qt::CaseInsensitive) != 0) continue;
        keys.removeAt(i);
        files.removeAt(i);
        return WriteList(keys, files);
    }
    return 0;
}

int CkProfileAutoSave::DelItem(int index) {
    QStringList keys, files;
    ReadList(keys, files);
    if (index < 0 || index >= keys.size()) return 0;
    keys.removeAt(index);
    files.removeAt(index);
    return WriteList(keys, files);
}

void CkProfileAutoSave::DelAll() {
    RemoveSection(kSection);
}

QString CkProfileAutoSave::ReadLastSave() {
    return ReadText(kSection, kLastSave, SubFolderName(1));
}

void CkProfileAutoSave::WriteLastSave(QStringView name) {
    WriteText(kSection, kLastSave, name);
}

QString CkProfileAutoSave::IncLastSave(int flag) {
    const QString current = ReadText(kSection, kLastSave);
    int n = current.isEmpty() ? 1 : tvui::wtoi(current.right(2));
    if (n >= 1 && n <= 3) n = n % 3 + 1;
    const QString next = SubFolderName(n);
    if (flag == 0) WriteLastSave(next);
    return next;
}
