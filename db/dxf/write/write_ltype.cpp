// The LTYPE table: the standard patterns and the drawing's own ("M_" names).
#include "db/dxf/read/cnv_dxf.h"

#include "db/draw/kdc.h"
#include "db/draw/ltype.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/bridge/bridge.h"
#include "db/dxf/records/dxf_records.h"

#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QSet>

#include <initializer_list>

namespace {

// One row of the table below. The element list is only a view of an array that lives as long as
// the static table, so a pointer to a row stays usable after a lookup.
struct StdLineType {
    const char* name;
    const char* desc;
    // Length of one repeat, equal to the sum of the element sizes without their signs: DASHDOT has
    // 12.7 + 6.35 + 0 + 6.35 = 25.4. Keep the two in step when a row is changed.
    double total;
    // Positive is a dash, negative a gap and zero a dot; an empty list is a solid line.
    std::initializer_list<double> elements;
};

// The standard line types (millimetres); the descriptions are written as they stand.
const StdLineType kStdLineTypes[] = {
    {"CONTINUOUS", "Solid line", 0.0, {}},
    {"HIDDEN", "Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ _", 9.525, {6.35, -3.175}},
    {"DOT", "Dot . . . . . . . . . . . . . . . . . . . . . .", 6.35, {0.0, -6.35}},
    {"DASHDOT", "Dash dot __ . __ . __ . __ . __ . __ . __ . __", 25.4, {12.7, -6.35, 0.0, -6.35}},
    {"DIVIDE", "Divide ____ . . ____ . . ____ . . ____ . . ____", 31.75, {12.7, -6.35, 0.0, -6.35, 0.0, -6.35}},
    {"DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", 19.05, {12.7, -6.35}},
    {"CENTER", "Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", 50.8, {31.75, -6.35, 6.35, -6.35}},
    {"PHANTOM", "Phantom ______  __  __  ______  __  __  ______", 63.5, {31.75, -6.35, 6.35, -6.35, 6.35, -6.35}},
    {"BORDER", "Border __ __ . __ __ . __ __ . __ __ . __ __ .", 44.45, {12.7, -6.35, 12.7, -6.35, 0.0, -6.35}},
    {"HIDDEN2", "Hidden (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", 4.7625, {3.175, -1.5875}},
    {"DOT2", "Dot (.5x) .....................................", 3.175, {0.0, -3.175}},
    {"DASHDOT2", "Dash dot (.5x) _._._._._._._._._._._._._._._.", 12.7, {6.35, -3.175, 0.0, -3.175}},
    {"DIVIDE2", "Divide (.5x) __..__..__..__..__..__..__..__.._", 15.875, {6.35, -3.175, 0.0, -3.175, 0.0, -3.175}},
    {"DASHED2", "Dashed (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", 9.525, {6.35, -3.175}},
    {"CENTER2", "Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___", 28.575, {19.05, -3.175, 3.175, -3.175}},
    {"PHANTOM2", "Phantom (.5x) ___ _ _ ___ _ _ ___ _ _ ___ _ _", 31.75,
     {15.875, -3.175, 3.175, -3.175, 3.175, -3.175}},
    {"BORDER2", "Border (.5x) __.__.__.__.__.__.__.__.__.__.__.", 22.225, {6.35, -3.175, 6.35, -3.175, 0.0, -3.175}},
    {"HIDDENX2", "Hidden (2x) ____ ____ ____ ____ ____ ____ ____", 19.05, {12.7, -6.35}},
    {"DOTX2", "Dot (2x) .  .  .  .  .  .  .  .  .  .  .  .  . ", 12.7, {0.0, -12.7}},
    {"DASHDOTX2", "Dash dot (2x) ____  .  ____  .  ____  .  ___", 50.8, {25.4, -12.7, 0.0, -12.7}},
    {"DIVIDEX2", "Divide (2x) ________  .  .  ________  .  .  _", 63.5, {25.4, -12.7, 0.0, -12.7, 0.0, -12.7}},
    {"DASHEDX2", "Dashed (2x) ____  ____  ____  ____  ____  ___", 38.1, {25.4, -12.7}},
    {"CENTERX2", "Center (2x) ________  __  ________  __  _____", 101.6, {63.5, -12.7, 12.7, -12.7}},
    {"PHANTOMX2", "Phantom (2x) ____________    ____    ____   _", 127.0,
     {63.5, -12.7, 12.7, -12.7, 12.7, -12.7}},
    {"BORDERX2", "Border (2x) ____  ____  .  ____  ____  .  ___", 88.9, {25.4, -12.7, 25.4, -12.7, 0.0, -12.7}},
};

// The comparison is exact, case included. Null means the name is not a standard one, and the table
// writer then treats it as a free name.
const StdLineType* standardLineType(const QString& name) {
    for (const StdLineType& t : kStdLineTypes)
        if (name == QLatin1String(t.name)) return &t;
    return nullptr;
}

// Pixels per millimetre for the drawing patterns when no device has set one: the screen's,
// else 96 dpi.
double patternScale() {
    // The cast gives null for a plain QCoreApplication or when there is no application at all, so
    // the screen is asked for only under a GUI application.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    // With the fallback of 96 dpi the result is 96 / 25.4, about 3.78 pixels per millimetre.
    const double dpi = screen && screen->logicalDotsPerInch() > 0.0 ? screen->logicalDotsPerInch() : 96.0;
    return dpi / 25.4;
}

} // namespace

// Writes BYBLOCK and BYLAYER, then goes through the 16 configured slots, settles a DXF name for
// each and writes a record unless an earlier slot already gave one of that name. The settled names
// stay in m_astrLineTypeName even for slots that share a record. The first failed write ends the
// table with 0.
int CCnvDXF::_coCDxfLinTyp2DXF() {
    const uint32_t c = m_hDb, o = m_hOwner;
    auto write = [&](CDXFTabLtypeMember_t& rec) {
        return brWriteDxfTableLtypeData(c, o, rec) && brAppendRecord(c, o);
    };
    for (const char* name : {"BYBLOCK", "BYLAYER"}) {
        CDXFTabLtypeMember_t rec;
        rec.m_strName = QString::fromLatin1(name);
        if (!write(rec)) return 0;
    }
    // The drawing patterns need a device scale: a batch write without a screen has none yet.
    CKLType& lt = CKDC::sm_ckLType;
    // Has to come before the loop, which divides by this scale. The negated test also catches a
    // NaN. The object is static, so the scale set here is not confined to this write.
    if (!(lt.m_dDotPerMM > 0.0)) lt.kSetDCLType(patternScale());
    // In this mode the dash lengths come from the drawing's pattern tables instead of the standard
    // rows.
    const bool own = m_prms.m_out.m_nOutLineKindSw == 3;
    QSet<QString> written; // names (ASCII upper-cased): each LTYPE once
    QSet<QString> families; // standard names written, plain or "M_"
    auto keyOf = [](QString name) {
        brUpperAscii(name);
        return name;
    };
    // A name with characters DXF forbids gets "_" for them, apart from every configured name.
    QSet<QString> configured;
    // All slots are collected before any renaming, so that a replacement name cannot take one that
    // a later slot uses.
    for (const QString& n : m_prms.m_out.m_strOutLineType) configured.insert(keyOf(n));
    QHash<QString, QString> renamed;
    QSet<QString> renamedKeys;
    for (int i = 1; i <= 16; ++i) {
        QString n = m_prms.m_out.m_strOutLineType[i - 1];
        if (n.isEmpty()) n = QStringLiteral("CONTINUOUS");
        if (const QString safe = kDxfTableName(n); safe != n) {
            // Slots with the same forbidden name get the same replacement, and so end up on one
            // record.
            if (const auto it = renamed.constFind(n); it != renamed.constEnd()) {
                n = *it;
            } else {
                QString name = safe;
                // "A/B" becomes "A_B"; if another slot is already called "A_B", it becomes
                // "A_B_0", then "A_B_1" and so on. The suffix goes on the cleaned name each time,
                // so suffixes do not pile up.
                for (int k = 0; configured.contains(keyOf(name)) || renamedKeys.contains(keyOf(name)); ++k)
                    name = safe + QStringLiteral("_%1").arg(k);
                renamed.insert(n, name);
                renamedKeys.insert(keyOf(name));
                n = name;
            }
        }
        m_astrLineTypeName[i - 1] = n;
        // Slot i uses table i; entry 0 stands in when there are fewer tables than slots.
        const tagZlLTypeData& pat = CKLType::sm_LTRtables[i < CKLType::kCount ? i : 0];
        // A pattern of one element or none is written as solid, and no more than 20 elements are
        // taken.
        const int count = pat.count <= 1 ? 0 : std::min(pat.count, 20);
        // Pixels to millimetres: a pitch of 96 at 96 dpi gives 25.4. The dash values are
        // multiplied by this length, so they count as fractions of it.
        const double length = pat.pitch / lt.m_dDotPerMM;
        auto ownPattern = [&](CDXFTabLtypeMember_t& rec) {
            rec.m_nElements = count;
            rec.m_dLength = length;
            for (int k = 0; k < count; ++k) rec.m_aElements.push_back(length * pat.dash[k]);
        };
        const QString plain = n.startsWith(QLatin1String("M_")) ? n.mid(2) : n;
        // "M_CONTINUOUS" is kept from matching the standard solid line and is written under its
        // own name; "M_DASHED" does match DASHED.
        const StdLineType* std = plain == QLatin1String("CONTINUOUS") && n != plain ? nullptr : standardLineType(plain);
        CDXFTabLtypeMember_t rec;
        bool have = false;
        if (n == QLatin1String("CONTINUOUS")) {
            // A repeated CONTINUOUS leaves "have" false and writes nothing.
            if (!families.contains(n)) {
                rec.m_strName = n;
                rec.m_strDesc = QString::fromLatin1(kStdLineTypes[0].desc);
                families.insert(n);
                have = true;
            }
        } else if (std && !families.contains(plain) && (own || n == plain)) {
            families.insert(plain);
            if (own) {
                rec.m_strName = QStringLiteral("M_") + plain;
                rec.m_strDesc = QStringLiteral("M_") + QString::fromLatin1(std->desc);
                ownPattern(rec);
                // The slot must follow the name in the record: "DASHED" is written as "M_DASHED"
                // here, and entities have to refer to that.
                m_astrLineTypeName[i - 1] = rec.m_strName;
            } else {
                rec.m_strName = plain;
                rec.m_strDesc = QString::fromLatin1(std->desc);
                rec.m_nElements = int(std->elements.size());
                rec.m_dLength = std->total;
                rec.m_aElements.assign(std->elements.begin(), std->elements.end());
            }
            have = true;
        } else {
            // Free names, "M_" names outside the own mode and repeats of a standard family end
            // here. Outside the own mode the record has no elements; a repeated "DASHED" would
            // lose its dashes that way, but the check of written names below drops it.
            rec.m_strName = n;
            rec.m_strDesc = n;
            if (own) ownPattern(rec);
            have = true;
        }
        if (!have) continue;
        const QString key = keyOf(rec.m_strName);
        if (written.contains(key)) continue; // a second slot of the same name shares the record
        written.insert(key);
        if (!write(rec)) return 0;
    }
    return 1;
}
