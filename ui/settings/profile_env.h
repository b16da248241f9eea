#pragma once
// Environment-value files (".En13", older ".En4") with their line-style files (".St13",
// ".St4"), and the loading of the program's environment file into a new or opened drawing.
// Also the helpers the drawing setting files share (environment, initial values, layer
// colours): the extension rule, packed colours and code page 932 fields.

#include "platform/ini.h"
#include "ui/settings/profile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class CZlBase;
class CZlEnv;
class MCOLOR;

namespace tvui {

// The extension of a setting file name: the text from the last "." to the end, or empty
// when there is no "." or it is the first character of the name (folders are ignored).
QString settingFileExt(QStringView file);
// True when the name's extension equals one of the given ones, without regard to case.
bool settingFileExtIs(QStringView file, std::initializer_list<QStringView> exts);

// A packed colour value as stored ("%d" of the 32-bit value, or "%u"): the leading integer
// taken modulo 2^32, so both forms of a value above 2^31 read back alike; 0 without digits.
DWORD packedColourValue(QStringView text);
// The colour as the settings files store it ("%d" of the packed value).
QString packedColourText(const MCOLOR& colour);

// The text in code page 932, cut to at most maxBytes bytes without splitting a double-byte
// character.
QByteArray cp932Cut(QStringView text, int maxBytes);

// Collects the writes of one settings file and makes them in one rewrite of the file (key by
// key on the application profile), each key set as a single write sets it.
class SettingWrite {
public:
    explicit SettingWrite(CkProfile& profile) : m_profile(profile) {}
    // The section the following keys go to; with replace its earlier keys are removed first.
    void section(QStringView name, bool replace = false);
    void text(QStringView key, QStringView value);
    void integer(QStringView key, int value);
    void real(QStringView key, double value);   // "%g"
    void angle(QStringView key, double value);  // "%.10f"
    void colour(QStringView key, const MCOLOR& colour);
    // Writes what was collected; non-zero on success (nothing collected: success).
    BOOL commit();

private:
    CkProfile& m_profile;
    QString m_section;
    QStringList m_removed;
    QList<plat::IniValue> m_values;
};

// Reads the keys of one section, noting whether every required key was present (an empty
// value counts as absent).
class SectionRead {
public:
    SectionRead(CkProfile& profile, QString section) : m_profile(profile), m_section(std::move(section)) {}
    // Required keys: the value, or 0 / empty when absent (the read then fails).
    int integer(QStringView key);
    double real(QStringView key);
    QString text(QStringView key);
    DWORD colour(QStringView key);
    // Optional keys: the value, or the default when absent.
    int integer(QStringView key, int defaultValue);
    double real(QStringView key, double defaultValue);
    QString text(QStringView key, QStringView defaultValue);
    // True when the key holds a value.
    bool has(QStringView key);
    // True when every required key read so far was present.
    bool ok() const { return m_ok; }

private:
    CkProfile& m_profile;
    QString m_section;
    bool m_ok = true;
};

// The layer display options that environment and layer-colour files share ("BackSSw",
// "OnlySSw", "ColBack", "ColOnly", "ConfCSw"): the present ones read, or all written.
void readLayerOptions(SectionRead& r, CZlEnv* env);
void writeLayerOptions(SettingWrite& w, const CZlEnv* env);

} // namespace tvui

// An environment-value file and the line-style file that goes with it. The file is named
// per call; m_nStatus tells why a write failed.
class CkProfileEnvValue : public CkProfile {
public:
    // Write status: 1 no failure, -2 bad file name or failed write, -3 too little disk space.
    enum { STATUS_OK = 1, STATUS_FAILED = -2, STATUS_NOSPACE = -3 };
    // Free bytes a write needs.
    static constexpr int kWriteSpace = 1024;
    // Most characters of a line-style name, and most items read from a line-style file.
    static constexpr int kLStyleNameMax = 24;
    static constexpr int kLStyleItemMax = 999;

    CkProfileEnvValue();

    // Loads an environment file into the CZlEnv at env; 1, or 0 with the environment unchanged.
    int ReadData(void* env, QStringView file);
    // Saves the CZlEnv at env (and its line styles into the line-style file last chosen);
    // 1, or 0 with m_nStatus set.
    int WriteData(void* env, QStringView file);
    // The line-style table of env from or to a line-style file (null: the one last chosen
    // in the settings dialogs). Reading needs a ".St13" or ".St4" name; 1 or 0.
    int ReadEnvLStyle(CZlEnv* env, QStringView file);
    int WriteEnvLStyle(CZlEnv* env, QStringView file);
    // The section "Layer" of a file (null: the object's file); the reader sets the items
    // whose keys are present. 1, or 0 when a write failed.
    int ReadEnvLayer(CZlEnv* env, QStringView file);
    int WriteEnvLayer(CZlEnv* env, QStringView file);

    int m_nStatus = STATUS_OK;

    // The twelve built-in line styles.
    static void AddBuiltInLStyles(CZlEnv* env);

protected:
    int ReadEnvComm(CZlEnv* env);
    int WriteEnvComm(CZlEnv* env);
    int ReadEnvDim(CZlEnv* env);
    int WriteEnvDim(CZlEnv* env);
    int ReadEnvGrid(CZlEnv* env);
    int WriteEnvGrid(CZlEnv* env);
    int ReadEnvIdx(CZlEnv* env);
    int WriteEnvIdx(CZlEnv* env);
    int ReadEnvPen(CZlEnv* env);
    int WriteEnvPen(CZlEnv* env);
    int ReadEnvText(CZlEnv* env);
    int WriteEnvText(CZlEnv* env);
    int ReadEnvUnit(CZlEnv* env);
    int WriteEnvUnit(CZlEnv* env);
    // 1 when the name ends in ".En13" or ".En4" (any case).
    int FileNameCheck(QStringView file);

private:
    // The write that the section steps add to while WriteData runs (they write on their own otherwise).
    tvui::SettingWrite* m_pWrite = nullptr;
};

// Seeds the drawing's environment from file (null: the program's environment setting file)
// and, on success, the decimals shown by the user interface. 1, or 0 with nothing changed.
int ckLoadEnvInfo(CZlBase* base, QStringView file = {});
