#pragma once
// Lifetime serials of drawing databases, for holders that must not keep a database alive
// (automation objects): keep the pointer with its serial and check it before every use.

#include <cstdint>

class CZlBase;

// The database's serial while it lives (never 0, never reused); 0 once it is destroyed or
// for a pointer that never was a database.
uint64_t ckBaseSerial(const CZlBase* db);
// The same by address, for holders that keep the address only as a number.
uint64_t ckBaseSerialAt(uintptr_t addr);

// A pointer with its serial; get() gives the database while it still lives, else null.
class CZlBaseWeak {
public:
    CZlBaseWeak() = default;
    explicit CZlBaseWeak(CZlBase* db) { reset(db); }
    void reset(CZlBase* db = nullptr) {
        m_addr = reinterpret_cast<uintptr_t>(db);
        m_serial = db ? ckBaseSerial(db) : 0;
    }
    // The address is kept as a number: it is compared, never followed, until the serial matches.
    CZlBase* get() const {
        if (!m_addr || !m_serial || ckBaseSerialAt(m_addr) != m_serial)
            return nullptr;
        return reinterpret_cast<CZlBase*>(m_addr);
    }
    explicit operator bool() const { return get() != nullptr; }

private:
    uintptr_t m_addr = 0;
    uint64_t m_serial = 0;
};
