#pragma once
// Remembered command parameters: the value record the application keeps per command and the
// packet that carries one into and out of an operation's ckOnCmdParam.

#include <array>
#include <memory>

// One command's remembered values: the command id, the number of values in use and 24 slots.
struct CKCmdPrmValue {
    static constexpr int kSlots = 24;

    int m_nCmdID = 0;
    int m_nCount = 0;
    std::array<double, kSlots> m_dValues{};

    // The value of slot index, 0 outside the values in use.
    double ckGetValue(int index) const {
        return (index >= 0 && index < m_nCount && index < kSlots) ? m_dValues[size_t(index)] : 0.0;
    }
    // Writes slot index (0-23) and raises the count to hold it; FALSE outside the slots.
    bool ckSetValue(int index, double value) {
        if (index < 0 || index >= kSlots) return false;
        m_dValues[size_t(index)] = value;
        if (m_nCount < index + 1) m_nCount = index + 1;
        return true;
    }
};

// The packet of one exchange; it owns its value record.
struct CKCmdPack {
    // Directions of the exchange; ckExecCmdPack uses further modes.
    enum : int { kLoad = 0, kStore = 1 };

    // mode: 0 values go into the operation, 1 they come out of it.
    int m_nMode = kLoad;
    // The value index of a single-value request; -1 for a whole-packet exchange.
    int m_nIndex = -1;
    std::unique_ptr<CKCmdPrmValue> m_pValues = std::make_unique<CKCmdPrmValue>();

    CKCmdPack() = default;
    CKCmdPack(int mode, int index, int cmdId) : m_nMode(mode), m_nIndex(index) { m_pValues->m_nCmdID = cmdId; }
};
