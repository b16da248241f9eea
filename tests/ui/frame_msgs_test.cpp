// The main frame's typed bus messages: numbers kept, payloads round-tripped when sent, posted
// and sent from another thread, and senders that compile only with a payload struct.

#include "ui/frame/frame_msgs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <utility>
#include <vector>

namespace {

// A sender can hand over only a payload struct: a raw pointer or string does not compile.
template <class T>
concept Sendable = requires(T& v) {
    // v is an lvalue of T, so Sendable on a const struct asks whether a const object can be sent.
    // The concept yields false, not a compile error, only while the limit on T stands in the
    // declaration of send; a check inside its body would not be seen here.
    zilmsg::send(v);
};
template <class T>
concept Readable = requires(const plat::BusMessage& m) {
    zilmsg::payload<T>(m);
};
// These assertions are settled when the file is compiled, so a loosened constraint stops the build
// instead of failing a test at run time.
static_assert(Sendable<zilmsg::GetRefFnameL> && Sendable<zilmsg::OpParam> && Sendable<zilmsg::FileOpen>);
static_assert(!Sendable<QString> && !Sendable<QString*> && !Sendable<const QString*> && !Sendable<RECT*>);
static_assert(!Sendable<UINT> && !Sendable<LPARAM> && !Sendable<const zilmsg::GetBinPath>);
static_assert(Readable<zilmsg::MenuReDraw> && !Readable<QString> && !Readable<RECT>);

// Installs a bus handler for the test and restores the previous one.
class BusScope {
public:
    // setMainFrameHandler hands back the handler it replaces, and the scope keeps that one for the
    // destructor. Scopes must therefore end in the reverse order of their creation. The handlers
    // below capture locals by reference, so those locals are declared before the scope and outlive
    // it.
    explicit BusScope(plat::BusHandler h) : m_previous(plat::setMainFrameHandler(std::move(h))) {}
    ~BusScope() { plat::setMainFrameHandler(std::move(m_previous)); }
    BusScope(const BusScope&) = delete;
    BusScope& operator=(const BusScope&) = delete;

private:
    plat::BusHandler m_previous;
};

TEST(FrameMsgsTest, NumbersStayWhatTheLibrariesSent) {
    const std::pair<UINT, UINT> numbers[] = {
        {zilmsg::TbarChg::kMessage, 2000},       {zilmsg::GetBinPath::kMessage, 2001},
        {zilmsg::GetEnvPath::kMessage, 2002},    {zilmsg::GetEnvPath2::kMessage, 2003},
        {zilmsg::IsNeedCvt::kMessage, 2004},     {zilmsg::GetRefFnameL::kMessage, 2005},
        {zilmsg::GetRefFnameS::kMessage, 2006},  {zilmsg::GetCvtFromPiw::kMessage, 2007},
        {zilmsg::GetCvtToPiw::kMessage, 2008},   {zilmsg::GetCvSXF2Piw::kMessage, 2012},
        {zilmsg::SetSXFFiles::kMessage, 2013},   {zilmsg::GetCvtQuorin::kMessage, 2016},
        {zilmsg::DispMsg::kMessage, 2020},       {zilmsg::DispCmd::kMessage, 2021},
        {zilmsg::DispSCmd::kMessage, 2022},      {zilmsg::DispScale::kMessage, 2023},
        {zilmsg::DispUnit::kMessage, 2024},      {zilmsg::DispXY::kMessage, 2025},
        {zilmsg::PrintSetupChx::kMessage, 2030}, {zilmsg::OpParam::kMessage, 2035},
        {zilmsg::MenuReDraw::kMessage, 2036},    {zilmsg::FileOpen::kMessage, 2050},
        {zilmsg::ChkDocCount::kMessage, 2070},   {zilmsg::LoadSymbMan::kMessage, 2072},
    };
    // The table holds offsets from 0x0400, so TbarChg must be 1024 + 2000 = 3024.
    for (const auto& [message, offset] : numbers)
        EXPECT_EQ(message, 0x0400 + offset);
}

TEST(FrameMsgsTest, SentPayloadIsTheSendersAndCarriesTheAnswerBack) {
    std::vector<UINT> seen;
    BusScope bus([&](const plat::BusMessage& m) -> LRESULT {
        seen.push_back(m.message);
        // A typed message leaves both numeric parameters at zero; everything it says is in the
        // payload.
        if (m.payload.has_value()) {
            EXPECT_EQ(m.wParam, 0u);
            EXPECT_EQ(m.lParam, 0);
        }
        // Read as another kind, or as the right kind under another number, it is nothing.
        EXPECT_EQ(zilmsg::payload<zilmsg::GetRefFnameS>(m), nullptr);
        // The handler writes into the sender's own struct. The check of ref.answer after the send
        // would fail if send passed a copy.
        if (auto* ref = zilmsg::payload<zilmsg::GetRefFnameL>(m)) {
            ref->answer = ref->path + QStringLiteral(".tvg");
            return 7;
        }
        // The result is built from both fields, so {4, 2} must come back as 4 * 10 + 2 = 42.
        if (auto* xy = zilmsg::payload<zilmsg::DispXY>(m)) return LRESULT(xy->x * 10 + xy->y);
        // The raw message at the end falls through to -1, because its number matches but no typed
        // read finds a payload.
        return zilmsg::payload<zilmsg::FileOpen>(m) ? 3 : -1;
    });
    zilmsg::GetRefFnameL ref{QStringLiteral("/d/plan.dxf"), {}};
    EXPECT_EQ(zilmsg::send(ref), 7);
    EXPECT_EQ(ref.answer, QStringLiteral("/d/plan.dxf.tvg"));
    EXPECT_EQ(zilmsg::send(zilmsg::DispXY{4, 2}), 42);
    EXPECT_EQ(zilmsg::send(zilmsg::FileOpen{}), 3);
    // A raw message of the same number carries no payload.
    EXPECT_EQ(plat::sendToMainFrame({zilmsg::GetRefFnameL::kMessage, WPARAM(&ref.path), LPARAM(&ref.answer)}),
              -1);
    // The number is recorded before any payload is looked at, so the raw message is listed too,
    // and GetRefFnameL stands both first and last.
    EXPECT_EQ(seen, (std::vector<UINT>{zilmsg::GetRefFnameL::kMessage, zilmsg::DispXY::kMessage,
                                       zilmsg::FileOpen::kMessage, zilmsg::GetRefFnameL::kMessage}));
}

TEST(FrameMsgsTest, PostedPayloadIsACopyDeliveredLater) {
    std::vector<QString> texts;
    BusScope bus([&](const plat::BusMessage& m) -> LRESULT {
        if (const auto* s = zilmsg::payload<zilmsg::DispScale>(m)) texts.push_back(s->text);
        if (zilmsg::payload<zilmsg::ChkDocCount>(m)) texts.push_back(QStringLiteral("count"));
        return 0;
    });
    {
        // The struct is changed after posting and then goes out of scope before delivery, so the
        // text "1:50" can arrive only from a copy made by post.
        zilmsg::DispScale scale{QStringLiteral("1:50")};
        ASSERT_TRUE(zilmsg::post(scale));
        scale.text = QStringLiteral("changed after posting");
    }
    ASSERT_TRUE(zilmsg::post(zilmsg::ChkDocCount{}));
    // Nothing may have run yet: a posted message waits until the event loop is pumped, and then
    // both arrive in the order they were posted.
    EXPECT_TRUE(texts.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("1:50"), QStringLiteral("count")}));
}

TEST(FrameMsgsTest, SendFromAnotherThreadWaitsForTheAnswer) {
    // The handler must run on the application's thread even though the worker sends the message.
    BusScope bus([](const plat::BusMessage& m) -> LRESULT {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        if (auto* bin = zilmsg::payload<zilmsg::GetBinPath>(m)) bin->folder = QStringLiteral("/opt/bin/");
        return 1;
    });
    zilmsg::GetBinPath bin;
    LRESULT result = 0;
    QThread* worker = QThread::create([&] { result = zilmsg::send(bin); });
    worker->start();
    // The worker's send returns only after this thread has handled the message, so a plain wait()
    // here would hang both threads. Waiting one millisecond at a time leaves room to process
    // events until the worker ends.
    while (!worker->wait(1))
        QCoreApplication::processEvents();
    // QThread::create leaves the thread object to the caller, and it may be deleted only once wait
    // has reported the end. From then on result and bin are no longer written by the worker.
    delete worker;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(bin.folder, QStringLiteral("/opt/bin/"));
}

} // namespace
