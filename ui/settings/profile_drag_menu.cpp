#include "ui/settings/profile_drag_menu.h"

#include "ui/settings/pfile.h"
#include "ui/settings/profile_id_info.h"

#include <QString>

namespace {

constexpr char16_t kFile[] = u"ZilDragM.ini";

struct ArmSection {
    int code;
    const char16_t* name;
};
// File order of the arms.
constexpr ArmSection kArms[] = {
    {CkProfileDragMenu::kArmTop, u"MenuTop"},
    {CkProfileDragMenu::kArmBottom, u"MenuBottom"},
    {CkProfileDragMenu::kArmRight, u"MenuRight"},
    {CkProfileDragMenu::kArmLeft, u"MenuLeft"},
};

QString commandKey(int place) {
    return QLatin1String("Command") + QString::number(place);
}

} // namespace

CkProfileDragMenu::CkProfileDragMenu() = default;

CkProfileDragMenu::~CkProfileDragMenu() = default;

const QList<UINT>* CkProfileDragMenu::arm(int code) const {
    switch (code) {
    case kArmTop: return &m_arrTop;
    case kArmBottom: return &m_arrBottom;
    case kArmRight: return &m_arrRight;
    case kArmLeft: return &m_arrLeft;
    default: return nullptr;
    }
}

QList<UINT>* CkProfileDragMenu::arm(int code) {
    return const_cast<QList<UINT>*>(std::as_const(*this).arm(code));
}

void CkProfileDragMenu::SetIdInfo(CkProfileIdInfo* idInfo) {
    m_pIdInfo = idInfo;
    Read();
}

int CkProfileDragMenu::Read() {
    for (const ArmSection& a : kArms) *arm(a.code) = QList<UINT>(kPlaces, kEmpty);
    if (!m_pIdInfo) return 0;
    CkPFile file(QStringView{kFile});
    if (!file.ReadData()) return 0;
    for (int place = 0; place < kPlaces; ++place) {
        const QString key = commandKey(place);
        for (const ArmSection& a : kArms) {
            const QString name = file.GetString(QStringView(a.name), key, u"");
            (*arm(a.code))[place] = name.isEmpty() ? kEmpty : UINT(m_pIdInfo->GetId(name));
        }
    }
    return 1;
}

int CkProfileDragMenu::Write() {
    if (!m_pIdInfo) return 0;
    CkPFile file(QStringView{kFile});
    for (int place = 0; place < kPlaces; ++place) {
        const QString key = commandKey(place);
        for (const ArmSection& a : kArms) {
            // An arm made shorter by SetCmdId has empty places at its end.
            const QList<UINT>& ids = *arm(a.code);
            const UINT id = place < ids.size() ? ids.at(place) : kEmpty;
            const char16_t* name = m_pIdInfo->GetString(id);
            file.SetString(QStringView(a.name), key, name ? QStringView(name) : QStringView(u""));
        }
    }
    return file.WriteData(0) ? 1 : 0;
}

void CkProfileDragMenu::GetCmdId(int code, QList<UINT>* ids) const {
    if (!ids) return;
    ids->clear();
    if (const QList<UINT>* a = arm(code)) *ids = *a;
}

void CkProfileDragMenu::SetCmdId(int code, const QList<UINT>* ids) {
    QList<UINT>* a = arm(code);
    if (!a) return;
    if (ids)
        *a = *ids;
    else
        a->clear();
}
