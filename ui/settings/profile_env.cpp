#include "ui/settings/profile_env.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "db/geom/mvar.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/numfmt.h"
#include "ui/settings/ui_paths.h"
#include "ui/settings/wide_conv.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- shared helpers

namespace tvui {

QString settingFileExt(QStringView file) {
    qsizetype start = 0;
    for (qsizetype i = file.size(); i > 0; --i) {
        if (file[i - 1] == QLatin1Char('/') || file[i - 1] == QLatin1Char('\\')) {
            start = i;
            break;
        }
    }
    const QStringView name = file.mid(start);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return QString();
    return name.mid(dot).toString();
}

bool settingFileExtIs(QStringView file, std::initializer_list<QStringView> exts) {
    const QString ext = settingFileExt(file);
    if (ext.isEmpty()) return false;
    return std::any_of(exts.begin(), exts.end(),
                       [&](QStringView e) { return ext.compare(e, Qt::CaseInsensitive) == 0; });
}

DWORD packedColourValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = (v * 10 + uint64_t(text[i].unicode() - u'0')) & 0xFFFFFFFFull; // modulo 2^32 all along
    return negative ? DWORD(0u - DWORD(v)) : DWORD(v);
}

QString packedColourText(const MCOLOR& colour) {
    return QString::number(int32_t(colour.iniOut()));
}

QByteArray cp932Cut(QStringView text, int maxBytes) {
    QByteArray bytes = plat::fromUnicode(text, plat::CP_SJIS);
    if (bytes.size() <= maxBytes) return bytes;
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype step = plat::isDbcsLeadByte(uint8_t(bytes[end]), plat::CP_SJIS) ? 2 : 1;
        if (end + step > maxBytes) break;
        end += step;
    }
    bytes.truncate(end);
    return bytes;
}

namespace {
QString firstLine(QStringView v) {
    qsizetype cut = v.size();
    for (qsizetype i = 0; i < v.size(); ++i)
        if (v[i] == QLatin1Char('\r') || v[i] == QLatin1Char('\n')) {
            cut = i;
            break;
        }
    return v.left(cut).toString();
}
} // namespace

void SettingWrite::section(QStringView name, bool replace) {
    m_section = name.toString();
    if (!replace) return;
    m_values.removeIf([&](const plat::IniValue& v) { return v.section.compare(name, Qt::CaseInsensitive) == 0; });
    m_removed << m_section;
}

void SettingWrite::text(QStringView key, QStringView value) {
    m_values.append(plat::IniValue{m_section, key.toString(), firstLine(value)});
}
void SettingWrite::integer(QStringView key, int value) { text(key, QString::number(value)); }
void SettingWrite::real(QStringView key, double value) { text(key, plat::formatG(value)); }
void SettingWrite::angle(QStringView key, double value) { text(key, plat::formatW(u"%.10f", value)); }
void SettingWrite::colour(QStringView key, const MCOLOR& colour) { text(key, packedColourText(colour)); }

BOOL SettingWrite::commit() {
    QStringList removed;
    QList<plat::IniValue> values;
    removed.swap(m_removed);
    values.swap(m_values);
    for (const QString& section : removed) m_profile.RemoveSection(section);
    if (values.isEmpty()) return TRUE;
    const QString file = m_profile.GetProfileName();
    if (!file.isEmpty()) return plat::iniWriteStrings(file, values) ? TRUE : FALSE;
    // No file of its own: key by key, as the profile stores them.
    for (const plat::IniValue& v : values)
        if (!m_profile.WriteText(v.section, v.key, v.value)) return FALSE;
    return TRUE;
}

int SectionRead::integer(QStringView key) {
    int v = 0;
    if (!m_profile.ReadInt(m_section, key, 0, v)) m_ok = false;
    return v;
}
double SectionRead::real(QStringView key) {
    double v = 0.0;
    if (!m_profile.ReadFloat(m_section, key, 0.0, v)) m_ok = false;
    return v;
}
QString SectionRead::text(QStringView key) {
    QString v;
    if (!m_profile.ReadString(m_section, key, u"", v)) m_ok = false;
    return v;
}
DWORD SectionRead::colour(QStringView key) { return packedColourValue(text(key)); }
int SectionRead::integer(QStringView key, int defaultValue) {
    int v = defaultValue;
    m_profile.ReadInt(m_section, key, defaultValue, v);
    return v;
}
double SectionRead::real(QStringView key, double defaultValue) {
    double v = defaultValue;
    m_profile.ReadFloat(m_section, key, defaultValue, v);
    return v;
}
QString SectionRead::text(QStringView key, QStringView defaultValue) {
    QString v;
    m_profile.ReadString(m_section, key, defaultValue, v);
    return v;
}
bool SectionRead::has(QStringView key) {
    QString v;
    return m_profile.ReadString(m_section, key, u"", v) != 0;
}

void readLayerOptions(SectionRead& r, CZlEnv* env) {
    if (r.has(u"BackSSw")) env->m_byBackSSw = BYTE(r.integer(u"BackSSw"));
    if (r.has(u"OnlySSw")) env->m_byOnlySSw = BYTE(r.integer(u"OnlySSw"));
    if (r.has(u"ColBack")) env->m_mcColBack.iniIn(r.colour(u"ColBack"));
    if (r.has(u"ColOnly")) env->m_mcColOnly.iniIn(r.colour(u"ColOnly"));
    if (r.has(u"ConfCSw")) env->m_byConfCSw = BYTE(r.integer(u"ConfCSw"));
}

void writeLayerOptions(SettingWrite& w, const CZlEnv* env) {
    w.integer(u"BackSSw", env->m_byBackSSw);
    w.integer(u"OnlySSw", env->m_byOnlySSw);
    w.colour(u"ColBack", env->m_mcColBack);
    w.colour(u"ColOnly", env->m_mcColOnly);
    w.integer(u"ConfCSw", env->m_byConfCSw);
}

} // namespace tvui

using tvui::SectionRead;
using tvui::SettingWrite;

// ---------------------------------------------------------------- CkProfileEnvValue

namespace {

struct BuiltInLStyle {
    const char16_t* name;
    int colour, pen, ltype, layer;
};

const BuiltInLStyle kBuiltInLStyles[12] = {
    {u"外形線", 1, 2, 1, 0},     {u"細い外形線", 1, 1, 1, 0}, {u"補助線", 10, 1, 1, 0},
    {u"薄肉部単線", 1, 1, 1, 0}, {u"隠れ線", 2, 1, 2, 0},     {u"特殊指定線", 1, 2, 4, 0},
    {u"中心線", 5, 1, 4, 0},     {u"基準線", 5, 1, 4, 0},     {u"ピッチ線", 1, 1, 4, 0},
    {u"切断線", 5, 1, 4, 0},     {u"想像線", 5, 1, 5, 0},     {u"重心線", 1, 1, 5, 0},
};

// Decimals as the user interface can show them: never below 0 nor above the process precision.
int capDecimals(int v, int precision) {
    return std::clamp(v, 0, std::max(precision, 0));
}

// The write a section step adds to: the one WriteData collects, or one of its own.
class StepWrite {
public:
    StepWrite(CkProfile& p, SettingWrite* shared, QStringView section)
        : m_own(p), m_shared(shared), m_w(shared ? *shared : m_own) {
        m_w.section(section);
    }
    SettingWrite& w() { return m_w; }
    int done() { return m_shared ? 1 : (m_own.commit() ? 1 : 0); }

private:
    SettingWrite m_own;
    SettingWrite* m_shared;
    SettingWrite& m_w;
};

// "Color1", "Width8", ...
QString numberedKeyProfileEnv(const char16_t* stem, int n) {
    return QString::fromUtf16(stem) + QString::number(n);
}

} // namespace

CkProfileEnvValue::CkProfileEnvValue() = default;

int CkProfileEnvValue::FileNameCheck(QStringView file) {
    return tvui::settingFileExtIs(file, {u".En13", u".En4"}) ? 1 : 0;
}

void CkProfileEnvValue::AddBuiltInLStyles(CZlEnv* env) {
    for (const BuiltInLStyle& b : kBuiltInLStyles) {
        CZlEnvLStyle s;
        s.m_strName = QString::fromUtf16(b.name);
        s.m_mcColor.iniIn(DWORD(b.colour));
        s.m_byPen = BYTE(b.pen);
        s.m_byLType = BYTE(b.ltype);
        s.m_byLayer = BYTE(b.layer);
        env->kGetLStyleArray().push_back(s);
    }
}

int CkProfileEnvValue::ReadData(void* envPtr, QStringView file) {
    auto* env = static_cast<CZlEnv*>(envPtr);
    if (!env || !FileNameCheck(file)) return 0;
    // Reading never makes the file.
    const QString placed = PlaceFileName(file);
    if (placed.isEmpty() || !QFileInfo(placed).isFile()) return 0;
    m_strProfileName = placed;
    CZlEnv work(*env);
    ReadEnvLStyle(&work, {});
    if (!ReadEnvComm(&work) || !ReadEnvDim(&work) || !ReadEnvGrid(&work) || !ReadEnvIdx(&work) ||
        !ReadEnvPen(&work) || !ReadEnvText(&work) || !ReadEnvUnit(&work))
        return 0;
    *env = work;
    return 1;
}

int CkProfileEnvValue::WriteData(void* envPtr, QStringView file) {
    auto* env = static_cast<CZlEnv*>(envPtr);
    const QString placed = (env && FileNameCheck(file)) ? PlaceFileName(file) : QString();
    if (placed.isEmpty()) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    m_strProfileName = placed;
    if (!CheckFileSize(kWriteSpace)) {
        m_nStatus = STATUS_NOSPACE;
        return 0;
    }
    CZlEnv work(*env);
    WriteEnvLStyle(&work, {});
    _MakeNewFileAsUnicode();
    // The sections go to the file in one rewrite: a failed write leaves it as it was.
    SettingWrite all(*this);
    m_pWrite = &all;
    const bool ok = WriteEnvComm(&work) && WriteEnvDim(&work) && WriteEnvGrid(&work) && WriteEnvIdx(&work) &&
                    WriteEnvPen(&work) && WriteEnvText(&work) && WriteEnvUnit(&work) && WriteEnvLayer(&work, {});
    m_pWrite = nullptr;
    if (!ok || !all.commit()) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    return 1;
}

int CkProfileEnvValue::ReadEnvLStyle(CZlEnv* env, QStringView file) {
    if (!env) return 0;
    if (!file.isNull() && !tvui::settingFileExtIs(file, {u".St13", u".St4"})) return 0;
    const QString saved = m_strProfileName;
    const QString name = file.isNull() ? Zilui_GetLinStyFileCurr() : file.toString();
    const QString placed = name.isEmpty() ? QString() : PlaceFileName(name);
    // A missing file is not made by reading; without one the built-in styles serve.
    const bool exists = !placed.isEmpty() && QFileInfo(placed).isFile();

    CZlEnvLStyleAr& styles = env->kGetLStyleArray();
    styles.clear();
    int counter = 0;
    if (exists) {
        m_strProfileName = placed;
        ReadInt(u"LStyle", u"Counter", 0, counter);
    }
    if (counter <= 0) {
        AddBuiltInLStyles(env);
    } else {
        counter = std::min(counter, int(kLStyleItemMax));
        for (int n = 1; n <= counter; ++n) {
            const QString item = ReadText(u"LStyle", plat::formatW(u"Item%03d", n));
            if (item.isEmpty()) continue;
            const qsizetype comma = item.indexOf(QLatin1Char(','));
            CZlEnvLStyle s;
            s.m_strName = item.left(comma < 0 ? item.size() : comma).left(kLStyleNameMax);
            const QStringList parts = comma < 0 ? QStringList() : item.mid(comma + 1).split(QLatin1Char(','));
            s.m_mcColor.iniIn(parts.size() > 0 ? tvui::packedColourValue(parts[0]) : 0);
            s.m_byPen = BYTE(parts.size() > 1 ? tvui::wtoi(parts[1]) : 0);
            s.m_byLType = BYTE(parts.size() > 2 ? tvui::wtoi(parts[2]) : 0);
            s.m_byLayer = BYTE(parts.size() > 3 ? tvui::wtoi(parts[3]) : 0);
            styles.push_back(s);
        }
    }
    m_strProfileName = saved;
    return 1;
}

int CkProfileEnvValue::WriteEnvLStyle(CZlEnv* env, QStringView file) {
    if (!env) return 0;
    const QString saved = m_strProfileName;
    const QString name = file.isNull() ? Zilui_GetLinStyFileCurr() : file.toString();
    const QString placed = name.isEmpty() ? QString() : PlaceFileName(name);
    if (placed.isEmpty()) return 0;
    m_strProfileName = placed;
    _MakeNewFileAsUnicode();
    SettingWrite w(*this);
    w.section(u"LStyle", true);
    const CZlEnvLStyleAr& styles = env->kGetLStyleArray();
    if (!styles.empty()) {
        w.integer(u"Counter", int(styles.size()));
        int n = 0;
        for (const CZlEnvLStyle& s : styles)
            w.text(plat::formatW(u"Item%03d", ++n),
                   s.m_strName + plat::formatW(u",%u,%d,%d,%d", unsigned(s.m_mcColor.iniOut()), int(s.m_byPen),
                                               int(s.m_byLType), int(s.m_byLayer)));
    }
    const BOOL ok = styles.empty() ? (RemoveSection(u"LStyle") ? TRUE : FALSE) : w.commit();
    m_strProfileName = saved;
    return ok ? 1 : 0;
}

int CkProfileEnvValue::ReadEnvLayer(CZlEnv* env, QStringView file) {
    if (!env) return 0;
    const QString saved = m_strProfileName;
    if (!file.isNull()) {
        const QString placed = PlaceFileName(file);
        if (placed.isEmpty() || !QFileInfo(placed).isFile()) return 1;
        m_strProfileName = placed;
    }
    SectionRead r(*this, QStringLiteral("Layer"));
    tvui::readLayerOptions(r, env);
    m_strProfileName = saved;
    return 1;
}

int CkProfileEnvValue::WriteEnvLayer(CZlEnv* env, QStringView file) {
    if (!env) return 0;
    const QString saved = m_strProfileName;
    if (!file.isNull()) {
        const QString placed = PlaceFileName(file);
        if (placed.isEmpty()) return 0;
        m_strProfileName = placed;
        _MakeNewFileAsUnicode();
    }
    StepWrite step(*this, file.isNull() ? m_pWrite : nullptr, u"Layer");
    SettingWrite& w = step.w();
    tvui::writeLayerOptions(w, env);
    const int ok = step.done();
    m_strProfileName = saved;
    return ok;
}

// ---- sections

int CkProfileEnvValue::ReadEnvComm(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Common"));
    env->m_dDimTxtOff = r.real(u"TxtDH");
    env->m_byCLine = BYTE(r.integer(u"CLine"));
    const double scale = r.real(u"NpScale");
    const QString scaleText = r.text(u"NpText");
    if (r.ok()) env->ckSetPScale(-1, scale, tvui::cp932Cut(scaleText, CZlEnv::kPScaleTextMax).constData());
    env->kSetEnvTextMode(r.integer(u"TxtMode"));
    env->kSetEnvPopinDisp(r.integer(u"Popin"));
    env->kSetEnvExptDisp(r.integer(u"ExPoint"));
    env->kSetEnvRefDisp(r.integer(u"Ref"));
    env->kSetEnvDimnExptDisp(r.integer(u"DimmExPoint"));
    env->kSetEnvSymbolDisp(r.integer(u"Symb"));
    env->kSetEnvTidrDisp(r.integer(u"Tidr"));
    env->kSetEnvParamDisp(r.integer(u"MsDim"));
    env->kSetEnvSysPropDisp(r.integer(u"Prop"));
    if (r.integer(u"Param")) env->m_dwCvFlag |= 1u;
    else env->m_dwCvFlag &= ~1u;
    env->kSetEnvPrnSheetDisp(r.integer(u"Sheet"));
    env->kSetEnvBlkClineDisp(r.integer(u"BlkClin", env->kIsEnvBlkClineDisp()));
    env->kSetEnvRefBaseDisp(r.integer(u"RefBase", env->kIsEnvRefBaseDisp()));
    env->m_dPanMove = r.real(u"PanMove");
    env->m_dPanZoom = r.real(u"PanZoom");
    env->kSetEnvDimUnitDisp(r.integer(u"DimUnit"));
    env->kSetEnvWinFontWd(r.integer(u"WinFontW", 0));
    return r.ok() ? 1 : 0;
}

int CkProfileEnvValue::WriteEnvComm(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Common");
    SettingWrite& w = step.w();
    double scale = 1.0;
    char scaleText[CZlEnv::kPScaleTextMax + 1] = {};
    env->ckGetPScale(&scale, scaleText);
    w.real(u"TxtDH", env->m_dDimTxtOff);
    w.integer(u"CLine", env->m_byCLine);
    w.real(u"NpScale", scale);
    w.text(u"NpText", plat::toUnicode(QByteArrayView(scaleText, qsizetype(std::strlen(scaleText)))));
    w.real(u"TxtMode", env->kGetEnvTextMode());
    w.integer(u"Popin", env->kIsEnvPopinDisp());
    w.integer(u"ExPoint", env->kIsEnvExptDisp());
    w.integer(u"Ref", env->kIsEnvRefDisp());
    w.integer(u"DimmExPoint", env->kIsEnvDimnExptDisp());
    w.integer(u"Symb", env->kIsEnvSymbolDisp());
    w.integer(u"Tidr", env->kIsEnvTidrDisp());
    w.integer(u"MsDim", env->kIsEnvParamDisp());
    w.integer(u"Prop", env->kIsEnvSysPropDisp());
    w.integer(u"Param", env->kGetEnvAntDosCv());
    w.integer(u"Sheet", env->kIsEnvPrnSheetDisp());
    w.integer(u"BlkClin", env->kIsEnvBlkClineDisp());
    w.integer(u"RefBase", env->kIsEnvRefBaseDisp());
    w.real(u"PanMove", env->m_dPanMove);
    w.real(u"PanZoom", env->m_dPanZoom);
    w.integer(u"DimUnit", env->kIsEnvDimUnitDisp());
    w.integer(u"WinFontW", env->kGetEnvWinFontWd());
    return step.done();
}

int CkProfileEnvValue::ReadEnvDim(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Dim"));
    env->kSetEnvDimMode_sstd(r.integer(u"Std"));
    env->kSetEnvDimMode_srun(r.integer(u"Step"));
    const int ordd = r.integer(u"Ordd");
    env->kSetEnvDimMode_ordd(r.integer(u"Ordd_Opt", 0) == 1 ? ordd + 1 : ordd);
    env->kSetEnvDimMode_alen(r.integer(u"ALen", 1));
    env->kSetEnvDimMode_RefPoint(r.integer(u"Base"));
    return r.ok() ? 1 : 0;
}

int CkProfileEnvValue::WriteEnvDim(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Dim");
    SettingWrite& w = step.w();
    const int ordd = env->kGetEnvDimMode_ordd();
    w.integer(u"Std", env->kGetEnvDimMode_sstd());
    w.integer(u"Step", env->kGetEnvDimMode_srun());
    w.integer(u"Ordd", ordd < 2 ? ordd : 1);
    w.integer(u"Ordd_Opt", ordd == 2 ? 1 : 0);
    w.integer(u"ALen", env->kGetEnvDimMode_alen());
    w.integer(u"Base", env->kGetEnvDimMode_RefPoint());
    return step.done();
}

int CkProfileEnvValue::ReadEnvGrid(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Grid"));
    env->kSetGrid(r.integer(u"Sw"));
    env->kSetGridType(r.integer(u"Type"));
    env->m_dGridOrgX = r.real(u"OrgX");
    env->m_dGridOrgY = r.real(u"OrgY");
    env->m_dGridX = r.real(u"IX");
    env->m_dGridY = r.real(u"IY");
    env->m_nGridMrkX = SHORT(r.integer(u"MrkX"));
    env->m_nGridMrkY = SHORT(r.integer(u"MrkY"));
    env->m_dIGridAngle = r.real(u"IAngle");
    env->m_dIGridPitch = r.real(u"IIX");
    env->m_nIGridMrk = SHORT(r.integer(u"IMrk"));
    return r.ok() ? 1 : 0;
}

int CkProfileEnvValue::WriteEnvGrid(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Grid");
    SettingWrite& w = step.w();
    w.integer(u"Sw", env->kIsGridOn());
    w.integer(u"Type", env->kGetGridType());
    w.real(u"OrgX", env->m_dGridOrgX);
    w.real(u"OrgY", env->m_dGridOrgY);
    w.real(u"IX", env->m_dGridX);
    w.real(u"IY", env->m_dGridY);
    w.integer(u"MrkX", env->m_nGridMrkX);
    w.integer(u"MrkY", env->m_nGridMrkY);
    w.angle(u"IAngle", env->m_dIGridAngle);
    w.real(u"IIX", env->m_dIGridPitch);
    w.integer(u"IMrk", env->m_nIGridMrk);
    return step.done();
}

int CkProfileEnvValue::ReadEnvIdx(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Index"));
    env->m_dIdxStAngle = r.real(u"StAngle");
    env->m_dIdxAdAngle = r.real(u"AdAngle");
    return r.ok() ? 1 : 0;
}

int CkProfileEnvValue::WriteEnvIdx(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Index");
    SettingWrite& w = step.w();
    w.angle(u"StAngle", env->m_dIdxStAngle);
    w.angle(u"AdAngle", env->m_dIdxAdAngle);
    return step.done();
}

int CkProfileEnvValue::ReadEnvPen(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Pen"));
    env->kSetEnvPenOn(r.integer(u"ColrSw"));
    env->m_byDispPenSw = BYTE(r.integer(u"WdSwD"));
    env->m_dwDPenFit = DWORD(r.integer(u"DPenFit", 0));
    for (int i = 0; i < 8; ++i) env->m_mcPenColors[i].iniIn(r.colour(numberedKeyProfileEnv(u"Color", i + 1)));
    for (int i = 0; i < 8; ++i) env->m_dPlotPenWd[i] = r.real(numberedKeyProfileEnv(u"Width", i + 1));
    if (!r.ok()) return 0;
    env->ckOnPenWidthChxed();
    return 1;
}

int CkProfileEnvValue::WriteEnvPen(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Pen");
    SettingWrite& w = step.w();
    w.integer(u"ColrSw", (env->m_dwFlag & CZlEnv::F_PENON) ? 1 : 0);
    w.integer(u"WdSwD", env->m_byDispPenSw);
    w.integer(u"DPenFit", env->kIsEnvDPenFitPixel());
    for (int i = 0; i < 8; ++i) w.colour(numberedKeyProfileEnv(u"Color", i + 1), env->m_mcPenColors[i]);
    for (int i = 0; i < 8; ++i) w.real(numberedKeyProfileEnv(u"Width", i + 1), env->m_dPlotPenWd[i]);
    return step.done();
}

int CkProfileEnvValue::ReadEnvText(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Text"));
    env->m_byZOmit = BYTE(r.integer(u"ZOmit"));
    env->m_byCDiff = BYTE(r.integer(u"CDiff"));
    env->m_byDecUp = BYTE(r.integer(u"DecUp"));
    env->m_byPoinTx = BYTE(r.integer(u"PoinTx", 0));
    return r.ok() ? 1 : 0;
}

int CkProfileEnvValue::WriteEnvText(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Text");
    SettingWrite& w = step.w();
    w.integer(u"ZOmit", env->m_byZOmit);
    w.integer(u"CDiff", env->m_byCDiff);
    w.integer(u"DecUp", env->m_byDecUp);
    w.integer(u"PoinTx", env->m_byPoinTx);
    return step.done();
}

int CkProfileEnvValue::ReadEnvUnit(CZlEnv* env) {
    SectionRead r(*this, QStringLiteral("Unit"));
    env->kSetUnitAngle(r.integer(u"AngUt"));
    env->_ckOnNewEnvSnap();
    env->kSetUnitLenth(r.integer(u"Length"));
    env->m_iDecL = capDecimals(r.integer(u"DecL"), _CKMVar::sm_nLenPrecision);
    env->m_iDecA = capDecimals(r.integer(u"DecA"), _CKMVar::sm_nAngPrecision);
    env->m_iDecC = capDecimals(r.integer(u"DecC"), _CKMVar::sm_nCalcPrecision);
    return r.ok() ? 1 : 0;
}

int CkProfileEnvValue::WriteEnvUnit(CZlEnv* env) {
    StepWrite step(*this, m_pWrite, u"Unit");
    SettingWrite& w = step.w();
    const int length = env->kGetUnitLenth();
    w.integer(u"AngUt", env->kGetUnitAngle());
    w.integer(u"LenUt", length != 0 ? 1 : 0);
    w.integer(u"SnapSw", int(env->m_dwSnapSw));
    w.integer(u"Length", length);
    w.integer(u"DecL", env->m_iDecL);
    w.integer(u"DecA", env->m_iDecA);
    w.integer(u"DecC", env->m_iDecC);
    return step.done();
}

// ---------------------------------------------------------------- loading

int ckLoadEnvInfo(CZlBase* base, QStringView file) {
    if (!base) return 0;
    const QString name = file.isNull() ? Zilui_GetEnvFile() : file.toString();
    CZlEnv* env = base->ckGetCZlEnv();
    CkProfileEnvValue profile;
    const int result = profile.ReadData(env, name);
    if (result) {
        CKUi::sm_nDecA = env->m_iDecA;
        CKUi::sm_nDecL = env->m_iDecL;
        CKUi::sm_nDecS = env->m_iDecC;
    }
    return result;
}
