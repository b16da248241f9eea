/*
 * Turns a drawing path into the file the main frame wants read and loads it into a new database,
 * with platform and standard exceptions turned into null.
 */
#include "ui/files/load_drawing.h"

#include "db/core/base.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/frame/frame_msgs.h"
#include "ui/settings/profile_customize.h"

#include <QFileInfo>

#include <exception>

QString zilFileToReadFor(const QString& path) {
    if (!plat::hasMainFrameHandler()) return path;
    zilmsg::GetRefFnameL msg{path, {}};
    zilmsg::send(msg);
    return msg.answer;
}

CZlBase* zilLoadDrawingFile(CZlBase* base, const QString& path) {
    if (!base) return nullptr;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return nullptr;
    }
    const QString file = zilFileToReadFor(path);
    // The answer can differ from path, so it needs its own check; no message is shown here.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return nullptr;
    CkProfileCustomize custom;
    // Static to CZlBase rather than part of base, so it is refreshed from the settings before
    // cxLoadFile runs.
    CZlBase::_theV40FontFile() = custom.GetV40FontFile();
    plat::CFile f;
    if (!f.Open(file, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return nullptr;
    try {
        return base->cxLoadFile(&f);
    } catch (const plat::CException&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}
