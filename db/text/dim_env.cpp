/*
 * Fetches and stores dimension settings through a base object, and splits dimension texts into
 * lines. Scale, modes and text offset come from the environment, the switches and the clearance
 * from the record behind thisDef. The readers test the pointers first and answer a fixed value on
 * null; the setters then change nothing.
 */
#include "db/text/dim_env.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"

#include <cstring>

namespace dimenv {

double plotScale(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

int modeStd(CZlBase* base) {
    return base ? base->ckGetCZlEnv()->kGetEnvDimMode_sstd() : 0;
}

int modeRun(CZlBase* base) {
    return base ? base->ckGetCZlEnv()->kGetEnvDimMode_srun() : 0;
}

int setModeStd(CZlBase* base, int mode) {
    if (!base) return 0;
    CZlEnv* env = base->ckGetCZlEnv();
    const int old = env->kGetEnvDimMode_sstd();
    env->kSetEnvDimMode_sstd(mode);
    return old;
}

double textOffset(CZlBase* base) {
    return base ? base->ckGetCZlEnv()->m_dDimTxtOff : 0.0;
}

void setTextOffset(CZlBase* base, double t) {
    if (base) base->ckGetCZlEnv()->m_dDimTxtOff = t;
}

int autoTermSide(CZlBase* base) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    return def ? (def->ckGetDefDimEx()->m_byRes1[0] != 0 ? 1 : 0) : 1;
}

int auxLineDefault(CZlBase* base) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    return def ? def->ckGetDefDimEx()->m_byRHLine : 1;
}

double termClearance(CZlBase* base) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return 0.0;
    double c = 0.0;
    std::memcpy(&c, def->ckGetDefDimEx()->m_byRes2, sizeof c);
    // A NaN differs from itself, so stored bytes that form one read as 0.
    return c == c ? c : 0.0;
}

std::vector<QString> splitDimLines(const QString& s) {
    std::vector<QString> out;
    QString cur;
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r' || c == u'\n' || c == 0xE084) {
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == QChar(u'\n')) ++i;
            out.push_back(cur);
            cur.clear();
        } else {
            cur.append(QChar(c));
        }
    }
    // What follows the last break is a line too: an empty text gives one empty line, and A
    // followed by LF gives two.
    out.push_back(cur);
    return out;
}

} // namespace dimenv
