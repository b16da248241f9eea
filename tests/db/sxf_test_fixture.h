#pragma once
// Helpers of the SXF exchange tests: a drawing without printer, a recorder of message
// boxes, and small files written through the binding.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/printer_caps.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_binding.h"
#include "outside/sxf/sxf_records.h"
#include "platform/msgbox.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace sxftest {

inline int noPrinter(ZlPrinterCaps&) { return 0; }

inline std::unique_ptr<CZlBase> newDb() {
    const KPrinterQueryProc old = kSetPrinterQuery(noPrinter);
    auto db = std::make_unique<CZlBase>();
    kSetPrinterQuery(old);
    return db;
}

// Takes the library's pending message, if any.
inline int popCode() {
    QString t1, t2;
    int code = 0;
    SXF_PopMsg(t1, &code, t2);
    return code;
}

// Records every box and answers with answer; closes any file left open when it goes.
class Boxes {
public:
    explicit Boxes(int answer = IDOK) : m_answer(answer) {
        m_prev = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            texts.push_back(r.text);
            types.push_back(r.type);
            return m_answer;
        });
        CZlBase::sm_bSXF_APIMode = 1;
    }
    ~Boxes() {
        plat::setMessageBoxHandler(std::move(m_prev));
        SXF_Close();
        popCode();
    }
    std::vector<QString> texts;
    std::vector<UINT> types;

private:
    int m_answer;
    plat::MessageBoxHandler m_prev;
};

// A text in the coded form of the files.
inline QByteArray coded(const QString& text) {
    QByteArray out;
    muStrU2Tv(text, out, 1);
    return out;
}

inline int openWrite(const QString& path) {
    const QString e;
    return SXF_Open(path, 1, 1e-6, 1e-6, 0.0, 2, 1, &e, &e, &e, &e);
}

inline int openRead(const QString& path) {
    const QString e;
    return SXF_Open(path, 0, 1e-6, 1e-6, 0.0, 2, 1, &e, &e, &e, &e);
}

inline int writeLayer(const char* name, int shown = 1) {
    sxf::LayerRec r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.lflag = shown;
    return SXF_WriteTable(kSxfTabLayer, &r);
}
inline int writePreColour(const char* name) {
    sxf::PreColourRec r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    return SXF_WriteTable(kSxfTabPreColor, &r);
}
inline int writeUserColour(int red, int green, int blue) {
    sxf::UserColourRec r{red, green, blue};
    return SXF_WriteTable(kSxfTabUserColor, &r);
}
inline int writePreLType(const char* name) {
    sxf::PreLineTypeRec r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    return SXF_WriteTable(kSxfTabPreLType, &r);
}
inline int writeUserLType(const char* name, std::vector<double> pitches) {
    sxf::UserLineTypeRec r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.segment = int(pitches.size());
    for (size_t i = 0; i < pitches.size() && i < 8; ++i) r.pitch[i] = pitches[i];
    return SXF_WriteTable(kSxfTabUserLType, &r);
}
inline int writeWidth(double w) {
    sxf::WidthRec r{w};
    return SXF_WriteTable(kSxfTabWidth, &r);
}
inline int writeFont(const char* name) {
    sxf::FontRec r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    return SXF_WriteTable(kSxfTabFont, &r);
}
inline int writeSheet() {
    sxf::SheetRec s{};
    std::strcpy(s.name, "S");
    s.type = 3;
    s.orient = 1;
    return SXF_WriteAssemblyName(kSxfAsmSheet, &s);
}

// Writes a file: one layer unless tables writes its own (tables returns false on a failure),
// then the sheet and whatever sheet adds. False (with a test failure) when a call fails.
inline bool writeFile(const QString& path, const std::function<bool()>& tables,
                      const std::function<bool()>& sheet = {}) {
    if (openWrite(path) < 0) {
        ADD_FAILURE() << "open " << popCode();
        return false;
    }
    bool ok = tables() && writeSheet() >= 0 && (!sheet || sheet());
    if (!ok) ADD_FAILURE() << "write " << popCode();
    if (SXF_Close() < 0) {
        ADD_FAILURE() << "close " << popCode();
        ok = false;
    }
    return ok;
}

} // namespace sxftest
