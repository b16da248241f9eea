#pragma once
// Keeps the symbols the readers read as symbols while it lives (sm_bNotConvSymb2Block set),
// then puts the switch back as it was: for callers that need the symbol entity itself.

#include "db/geom/mvar.h"

class CKKeepSymbolsOnRead {
public:
    CKKeepSymbolsOnRead() : m_saved(_CKMVar::sm_bNotConvSymb2Block) { _CKMVar::sm_bNotConvSymb2Block = 1; }
    ~CKKeepSymbolsOnRead() { _CKMVar::sm_bNotConvSymb2Block = m_saved; }
    CKKeepSymbolsOnRead(const CKKeepSymbolsOnRead&) = delete;
    CKKeepSymbolsOnRead& operator=(const CKKeepSymbolsOnRead&) = delete;

private:
    int m_saved;
};
