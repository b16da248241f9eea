#pragma once
// The payload of the message that tells the main frame of a file or folder the SXF reader made
// (WM_USER + 2013). Libraries below the user interface send it through plat::sendToMainFrame
// with a pointer to the payload; the frame takes it with zilmsg::payload (ui/frame/frame_msgs.h).

#include "platform/win_types.h"

#include <QString>

namespace zilmsg {

struct SetSXFFiles {
    static constexpr UINT kMessage = 0x0400 + 2013;
    QString path;
};

} // namespace zilmsg
