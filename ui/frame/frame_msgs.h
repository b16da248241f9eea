#pragma once
// The main frame's bus messages, typed: each message is a payload struct that names its number
// (kMessage, WM_USER+n as before). Senders fill the struct and call zilmsg::send (the frame
// writes its answers into the struct) or zilmsg::post (a copy travels); the frame reads it with
// zilmsg::payload<P>(message), null when the message is another one or carries no P.

#include "platform/geometry.h"
#include "platform/msgbus.h"
#include "platform/sxf_files_msg.h"
#include "platform/win_types.h"

#include <QString>
#include <concepts>
#include <memory>
#include <type_traits>

class CKCmdPack;
class QWidget;

namespace zilmsg {

constexpr UINT kUser = 0x0400;

// A payload struct: a class (not const) with its message number.
template <class P>
concept Payload = std::is_class_v<P> && std::is_same_v<P, std::remove_cv_t<P>> && requires {
    { P::kMessage } -> std::convertible_to<UINT>;
};

// A bar of the tool bar manager changed.
struct TbarChg {
    static constexpr UINT kMessage = kUser + 2000;
    QWidget* bar = nullptr;
    // The command of a combo, edit, label or control button just made; 0 for the bar.
    UINT param = 0;
};
// Answers the program folder.
struct GetBinPath {
    static constexpr UINT kMessage = kUser + 2001;
    QString folder;
};
// Answers the style folder; GetEnvPath2 the same.
struct GetEnvPath {
    static constexpr UINT kMessage = kUser + 2002;
    QString folder;
};
struct GetEnvPath2 {
    static constexpr UINT kMessage = kUser + 2003;
    QString folder;
};
// Whether the file needs conversion before it is read (result 1).
struct IsNeedCvt {
    static constexpr UINT kMessage = kUser + 2004;
    QString path;
};
// Answers the file to read for a path (converted first when needed; empty on failure).
struct GetRefFnameL {
    static constexpr UINT kMessage = kUser + 2005;
    QString path;
    QString answer;
};
// Answers the file to write for a path.
struct GetRefFnameS {
    static constexpr UINT kMessage = kUser + 2006;
    QString path;
    QString answer;
};
// The conversions from a source file to a destination file (result 1 on success).
struct GetCvtFromPiw {
    static constexpr UINT kMessage = kUser + 2007;
    QString source, destination;
};
struct GetCvtToPiw {
    static constexpr UINT kMessage = kUser + 2008;
    QString source, destination;
};
struct GetCvSXF2Piw {
    static constexpr UINT kMessage = kUser + 2012;
    QString source, destination;
};
// No handler: that conversion always fails.
struct GetCvtQuorin {
    static constexpr UINT kMessage = kUser + 2016;
    QString source, destination;
};
// A folder or file the SXF reader made, managed by the frame: SetSXFFiles
// (platform/sxf_files_msg.h, which the database library sends).
// Status bar texts: a string id, or 0 and the text.
struct DispMsg {
    static constexpr UINT kMessage = kUser + 2020;
    UINT stringId = 0;
    QString text;
};
struct DispCmd {
    static constexpr UINT kMessage = kUser + 2021;
    UINT stringId = 0;
    QString text;
};
struct DispSCmd {
    static constexpr UINT kMessage = kUser + 2022;
    UINT stringId = 0;
    QString text;
};
struct DispScale {
    static constexpr UINT kMessage = kUser + 2023;
    QString text;
};
// Entry indexes of the length and angle unit boxes (4238, 4239).
struct DispUnit {
    static constexpr UINT kMessage = kUser + 2024;
    int lengthUnit = 0, angleUnit = 0;
};
struct DispXY {
    static constexpr UINT kMessage = kUser + 2025;
    double x = 0, y = 0;
};
// The print layout changed (or only was set again).
struct PrintSetupChx {
    static constexpr UINT kMessage = kUser + 2030;
    bool layoutChanged = false;
};
// The option exchange: a value code and the command pack (answers written into the pack).
struct OpParam {
    static constexpr UINT kMessage = kUser + 2035;
    int code = 0;
    CKCmdPack* pack = nullptr;
};
// An area to redraw when the menu closes, in screen coordinates.
struct MenuReDraw {
    static constexpr UINT kMessage = kUser + 2036;
    RECT area{};
};
// The file-open hand-off of a second start.
struct FileOpen {
    static constexpr UINT kMessage = kUser + 2050;
};
// Posted by document new, open and close.
struct ChkDocCount {
    static constexpr UINT kMessage = kUser + 2070;
};
// The symbol manager is to be read again (nothing yet).
struct LoadSymbMan {
    static constexpr UINT kMessage = kUser + 2072;
};
// A command of the main frame's own (WM_COMMAND); the frame runs only the ones listed here.
struct FrameCommand {
    static constexpr UINT kMessage = 0x0111;
    // The default attributes changed: the active drawing refreshes what shows them.
    static constexpr UINT kDefStyleChanged = 2093;
    UINT id = 0;
};

// Sends the message with the payload (the frame may write answers into it): the frame's result,
// 0 without a frame.
template <Payload P> LRESULT send(P& payload) {
    plat::BusMessage m(P::kMessage);
    m.payload = &payload;
    return plat::sendToMainFrame(m);
}
template <Payload P> LRESULT send(P&& payload) {
    return send(payload);
}

// Posts the message with a copy of the payload; FALSE when nothing was queued.
template <Payload P> BOOL post(P payload) {
    plat::BusMessage m(P::kMessage);
    m.payload = std::make_shared<P>(std::move(payload));
    return plat::postToMainFrame(std::move(m));
}

// The payload of a received message, null when it is another message or carries no P.
template <Payload P> P* payload(const plat::BusMessage& m) {
    if (m.message != P::kMessage) return nullptr;
    if (auto* const* sent = std::any_cast<P*>(&m.payload)) return *sent;
    if (const auto* posted = std::any_cast<std::shared_ptr<P>>(&m.payload)) return posted->get();
    return nullptr;
}

} // namespace zilmsg
