#pragma once
// One owner-drawn item to paint (a button, a list row or entry): what Windows hands to
// DrawItem. The painter is the device context of the control's paint event.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/win_msg.h"

#include <QtGlobal>

class QPainter;
class QWidget;

struct DRAWITEMSTRUCT {
    UINT CtlID = 0;
    int itemID = -1;                 // the row or entry, -1 for none
    UINT itemAction = ODA_DRAWENTIRE; // ODA_…
    UINT itemState = 0;              // ODS_…
    QWidget* hwndItem = nullptr;
    QPainter* hDC = nullptr;
    CRect rcItem;
    quintptr itemData = 0;
};
