/*
 * Carries layer colours and layer options between one section of a setting file and either a
 * drawing or a dialog's colour set. The drawing path accepts only the layer file extension and
 * goes through working copies of the layers and environment, while the dialog path checks no
 * extension and uses a LayerColourSet. Both select the file through m_strProfileName, which has to
 * be set before a section is read or written. The section helpers take the file from that member,
 * so they depend on their caller having set it.
 */
#include "ui/settings/profile_layer.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "platform/numfmt.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/ui_paths.h"

#include <QFileInfo>

#include <array>

using tvui::SectionRead;
using tvui::SettingWrite;

namespace {
const QString kSectionProfileLayer = QStringLiteral("LAYERC");

// Keys count from 1 while the layer arrays count from 0, so layers[6] is stored under ColConf007.
QString colConfKey(int n) { return plat::formatW(u"ColConf%03d", n); }
} // namespace

CkProfileLayerValue::CkProfileLayerValue() = default;

int CkProfileLayerValue::FileNameCheck(QStringView file) {
    return tvui::settingFileExtIs(file, {u".Lc13"}) ? 1 : 0;
}

// Stops at the first absent or empty key, so that layer and all later ones keep the colours the
// caller put in: with ColConf004 absent, ColConf005 is not looked at. The array must hold kLayerCn
// layers.
int CkProfileLayerValue::ReadLayerInfo(CZlLayer* layers) {
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) {
        const QString text = ReadText(kSectionProfileLayer, colConfKey(n));
        if (text.isEmpty()) break;
        layers[n - 1].m_dwColor = tvui::packedColourValue(text);
    }
    return 1;
}

int CkProfileLayerValue::WriteLayerInfo(CZlLayer* layers) {
    SettingWrite w(*this);
    w.section(kSectionProfileLayer);
    // Colours go out as signed 32-bit decimals, so 0xFFFFFFFF is written as -1.
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) w.text(colConfKey(n), QString::number(int32_t(layers[n - 1].m_dwColor)));
    return w.commit() ? 1 : 0;
}

int CkProfileLayerValue::ReadLockLayer(CZlEnv* env) {
    SectionRead r(*this, kSectionProfileLayer);
    tvui::readLayerOptions(r, env);
    // An absent key leaves the environment's present value, so older settings survive a file
    // without it.
    if (r.has(u"MarkupSw")) env->m_byMarkupSw = BYTE(r.integer(u"MarkupSw"));
    return 1;
}

// A null file means the file already selected, which is how WriteData calls it; otherwise the name
// is switched for this one write and put back afterwards, whether or not the commit succeeded.
int CkProfileLayerValue::WriteLockLayer(CZlEnv* env, QStringView file) {
    if (!env) return 0;
    const QString saved = m_strProfileName;
    if (!file.isNull()) {
        const QString placed = PlaceFileName(file);
        if (placed.isEmpty()) return 0;
        m_strProfileName = placed;
        _MakeNewFileAsUnicode();
    }
    SettingWrite w(*this);
    w.section(kSectionProfileLayer);
    tvui::writeLayerOptions(w, env);
    w.integer(u"MarkupSw", env->m_byMarkupSw);
    const BOOL ok = w.commit();
    m_strProfileName = saved;
    return ok ? 1 : 0;
}

int CkProfileLayerValue::ReadData(CZlBase* base, QStringView file) {
    if (!base || !FileNameCheck(file)) return 0;
    // A missing file is read as one without keys; it is not made.
    const QString placed = PlaceFileName(file);
    const bool exists = !placed.isEmpty() && QFileInfo(placed).isFile();
    m_strProfileName = exists ? placed : QString();

    // Empty layers; the colours of a new drawing stand where the file gives none.
    CZlPicInfo fresh;
    std::array<CZlLayer, CZlPicInfo::kLayerCn> work{};
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) work[size_t(n - 1)].m_dwColor = fresh.ckGetLayer(n)->m_dwColor;
    CZlEnv env(*base->ckGetCZlEnv());
    if (exists) {
        ReadLayerInfo(work.data());
        ReadLockLayer(&env);
    }
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    // The whole layer record is replaced, not just its colour, so the other layer attributes
    // return to their initial values.
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) *pic->ckGetLayer(n) = work[size_t(n - 1)];
    *base->ckGetCZlEnv() = env;
    return 1;
}

int CkProfileLayerValue::WriteData(CZlBase* base, QStringView file) {
    const QString placed = (base && FileNameCheck(file)) ? PlaceFileName(file) : QString();
    if (placed.isEmpty()) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    m_strProfileName = placed;
    if (!CheckFileSize(kWriteSpace)) {
        m_nStatus = STATUS_NOSPACE;
        return 0;
    }
    _MakeNewFileAsUnicode();
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    std::array<CZlLayer, CZlPicInfo::kLayerCn> layers{};
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) layers[size_t(n - 1)] = *pic->ckGetLayer(n);
    CZlEnv env(*base->ckGetCZlEnv());
    if (!WriteLayerInfo(layers.data()) || !WriteLockLayer(&env, {})) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    return 1;
}

// Layers 1 to 8 give 1 to 8, 9 to 16 give 256 to 263, and from 17 on the count resumes at 9: layer
// 9 gives 9 + 247 = 256, layer 17 gives 17 - 8 = 9.
DWORD CkProfileLayerValue::DefaultLayerColour(int n) { return DWORD(n <= 8 ? n : n <= 16 ? n + 247 : n - 8); }

// Unlike ReadData, a missing or unreadable file is a failure here, and out is then left untouched
// because the values are gathered in a local set first.
int CkProfileLayerValue::ReadDialogData(QStringView file, LayerColourSet& out) {
    const QString placed = file.isEmpty() ? QString() : PlaceFileName(file);
    const QFileInfo info(placed);
    if (placed.isEmpty() || !info.isFile() || !info.isReadable()) return 0;
    m_strProfileName = placed;
    SectionRead r(*this, kSectionProfileLayer);
    LayerColourSet v;
    v.backSw = BYTE(r.integer(u"BackSSw", 0));
    v.onlySw = BYTE(r.integer(u"OnlySSw", 0));
    v.confSw = BYTE(r.integer(u"ConfCSw", 0));
    v.markupSw = BYTE(r.integer(u"MarkupSw", 0));
    v.colBack.iniIn(r.has(u"ColBack") ? r.colour(u"ColBack") : 1);
    v.colOnly.iniIn(r.has(u"ColOnly") ? r.colour(u"ColOnly") : 1);
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) {
        const QString text = ReadText(kSectionProfileLayer, colConfKey(n));
        // A gap affects only its own layer, which takes its default colour; the loop goes on,
        // unlike in ReadLayerInfo.
        v.colours[size_t(n - 1)] = text.isEmpty() ? DefaultLayerColour(n) : tvui::packedColourValue(text);
    }
    out = v;
    return 1;
}

int CkProfileLayerValue::WriteDialogData(QStringView file, const LayerColourSet& in) {
    const QString placed = file.isEmpty() ? QString() : PlaceFileName(file);
    if (placed.isEmpty() || QFileInfo(placed).isDir()) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    m_strProfileName = placed;
    _MakeNewFileAsUnicode();
    SettingWrite w(*this);
    w.section(kSectionProfileLayer);
    w.integer(u"BackSSw", in.backSw);
    w.integer(u"OnlySSw", in.onlySw);
    w.integer(u"ConfCSw", in.confSw);
    w.integer(u"MarkupSw", in.markupSw);
    w.colour(u"ColBack", in.colBack);
    w.colour(u"ColOnly", in.colOnly);
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) w.text(colConfKey(n), QString::number(int32_t(in.colours[size_t(n - 1)])));
    if (!w.commit()) {
        m_nStatus = STATUS_FAILED;
        return 0;
    }
    // Clears a failure left by an earlier call on the same object.
    m_nStatus = STATUS_OK;
    return 1;
}

int ckLoadLayerInfo(CZlBase* base, QStringView file) {
    if (!base) return 0;
    // Only a null name selects the program's layer file; an empty but non-null one is passed on as
    // given.
    const QString name = file.isNull() ? Zilui_GetLayerFile() : file.toString();
    CkProfileLayerValue profile;
    return profile.ReadData(base, name);
}
