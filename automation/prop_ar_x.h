#pragma once
// The automation object of a property list: named items as an entity carries them.

#include "db/core/prop.h"
#include "platform/pdispatch.h"

class QWidget;

class CxPropAr : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CxPropAr();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    CZlProp& thisProp() { return m_prop; }
    const CZlProp& thisProp() const { return m_prop; }
    // The list an argument carries: null unless it is a property-list object.
    static CxPropAr* s_ckFromArg(const plat::PVariant& v) {
        return v.obj && v.obj->ckIsKindOf("CxPropAr") ? static_cast<CxPropAr*>(v.obj.get()) : nullptr;
    }

private:
    CZlProp m_prop;
};

// The property dialogs over a list, owned by the application's main window. Edit: 1 when it
// ended with OK (the list rewritten), else 0. Select: 1 with the chosen item's name and value
// when it ended with OK, 0 when the list is empty or the user cancelled.
int xdPropEditDialog(CZlProp& prop);
int xdPropSelDialog(const CZlProp& prop, QString& name, QString& value);
