/*
 * Turns dash patterns into one line of text each and back, and feeds the stored ones into the
 * process-wide line-type table. LoadLineTypeTable copies the current table entries, lets ReadStyle
 * overwrite those the file holds, and takes back just the patterns that drawable accepts, so a
 * missing or unusable line leaves the existing pattern. It then marks the device table as out of
 * date.
 */
#include "ui/settings/profile_pen_style.h"

#include "db/draw/kdc.h"
#include "platform/numfmt.h"
#include "ui/settings/profile_scan.h"
#include "ui/settings/wide_conv.h"

#include <algorithm>
#include <cmath>

namespace {

// A pattern the drawing loop can walk: solid, or a positive length with some segment length.
bool drawable(const tagZlLTypeData& r) {
    // Fewer than two segments means a solid line, for which pitch and dashes are not looked at.
    if (r.count < 2) return true;
    if (!std::isfinite(r.pitch) || !(r.pitch > 0)) return false;
    double sum = 0.0;
    for (int i = 0; i < r.count; ++i) {
        if (!std::isfinite(r.dash[i])) return false;
        // Absolute values keep segments of opposite sign, such as 2 and -2, from cancelling to 0.
        sum += std::fabs(r.dash[i]);
    }
    return sum > 0;
}

} // namespace

CkProfilePenStyle::CkProfilePenStyle() : CkProfile(nullptr, u"TvLtyp.ini") {}
CkProfilePenStyle::~CkProfilePenStyle() = default;

QString CkProfilePenStyle::FormatRecord(const tagZlLTypeData& record) {
    QString text = plat::formatW(u"%d %f", record.count, record.pitch);
    const int n = std::min(record.count, kMaxSegments);
    for (int i = 0; i < n; ++i)
        text += plat::formatW(u" %f", record.dash[i]);
    return text;
}

bool CkProfilePenStyle::ParseRecord(QStringView text, tagZlLTypeData& record) {
    if (text.isEmpty()) return false;
    // The text is split at each single blank, so fields must be separated as FormatRecord does it:
    // "2 5.000000 3.000000 2.000000" gives count 2, pitch 5 and dashes 3 and 2.
    const QList<QStringView> tokens = text.split(QLatin1Char(' '));
    // The record has room for 20 segments whatever count the text announces.
    record.count = std::min(tvui::wtoi(tokens[0]), kMaxSegments);
    record.pitch = tokens.size() > 1 ? tvui::wtof(tokens[1]) : 0.0;
    for (int i = 0; i < record.count; ++i) {
        // Segments start at the third token; those the text lacks become 0.
        const qsizetype t = 2 + qsizetype(i);
        record.dash[i] = t < tokens.size() ? tvui::wtof(tokens[t]) : 0.0;
    }
    return true;
}

void CkProfilePenStyle::readSection(QStringView section, tagZlLTypeData* records, int count) {
    for (int i = 1; i <= count; ++i) {
        if (!ParseRecord(ReadText(section, tvui::numberedKey(u"Line", i)), records[i - 1]) && i == 1) return;
    }
}

void CkProfilePenStyle::writeSection(QStringView section, const tagZlLTypeData* records, int count) {
    for (int i = 1; i <= count; ++i)
        WriteText(section, tvui::numberedKey(u"Line", i), FormatRecord(records[i - 1]));
}

int CkProfilePenStyle::ReadStyle(tagZlLTypeData* user, int nUser, tagZlLTypeData* extent, int nExtent) {
    if (user) readSection(u"UserLine", user, nUser);
    if (extent) readSection(u"ExtentLine", extent, nExtent);
    return 1;
}

int CkProfilePenStyle::WriteStyle(const tagZlLTypeData* user, int nUser, const tagZlLTypeData* extent,
                                  int nExtent) {
    // Removed first, so that lines of a longer earlier list do not stay behind the new ones.
    RemoveSection(u"UserLine");
    RemoveSection(u"ExtentLine");
    if (user) writeSection(u"UserLine", user, nUser);
    if (extent) writeSection(u"ExtentLine", extent, nExtent);
    return 1;
}

int CkProfilePenStyle::LoadLineTypeTable() {
    tagZlLTypeData user[kUserTypes];
    tagZlLTypeData extent[1];
    std::copy_n(CKLType::sm_LTtables + kFirstUserType, kUserTypes, user);
    extent[0] = CKLType::sm_LTtables[kExtentType];
    CkProfilePenStyle().ReadStyle(user, kUserTypes, extent, 1);
    for (int i = 0; i < kUserTypes; ++i)
        if (drawable(user[i])) CKLType::sm_LTtables[kFirstUserType + i] = user[i];
    if (drawable(extent[0])) CKLType::sm_LTtables[kExtentType] = extent[0];
    // The device table is normalised again from the new patterns at the next use.
    CKDC::sm_ckLType.m_bInit = 0;
    CKDC::sm_ckLType.m_dDotPerMM = -1.0;
    return 1;
}
