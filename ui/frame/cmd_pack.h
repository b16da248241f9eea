#pragma once
// Remembered command parameters: the value record the application keeps per command and the
// packet that carries one into and out of an operation's ckOnCmdParam. The UI library keeps
// them: the drag menu exchanges option values with the main frame in the same packet.

#include <QStringView>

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

    // Exchange of one variable with slot index inside ckOnCmdParam, by the packet's mode.
    // Store (1): a variable outside [minimum, maximum] first becomes the default; then it is
    // written into slot index (0-23), raising the count. Load (0): the slot's value (0 beyond
    // the values in use) goes into the variable, the default when it lies outside the range.
    // minimum == maximum means no range: only a value that does not fit the variable's type
    // takes the default then. Other modes exchange nothing. 1 when exchanged.
    int ckExchangeDouble(int index, double& var, double minimum, double maximum, double def);
    int ckExchangeInt(int index, int& var, int minimum, int maximum, int def);
    int ckExchangeByte(int index, unsigned char& var, int minimum, int maximum, int def);
    // As ckExchangeInt, without loading when the packet's index is negative (initialisation).
    int ckExchangeIntIfSet(int index, int& var, int minimum, int maximum, int def);
    // A value that indexes a table of count entries or selects one of count modes: the range
    // 0 to count - 1, so that a stored value out of it loads (and stores) the default.
    int ckExchangeIndex(int index, int& var, int count, int def) {
        return ckExchangeInt(index, var, 0, count > 0 ? count - 1 : 0, count > 1 ? def : 0);
    }
    // A switch: 0 or 1.
    int ckExchangeBool(int index, int& var, int def) { return ckExchangeInt(index, var, 0, 1, def); }

    bool ckIsStore() const { return m_nMode == kStore; }
    bool ckIsLoad() const { return m_nMode == kLoad; }
};

// A remembered value written as text: the leading number of the text as "%lg" reads it (blanks
// and a sign first, the rest ignored). false, value untouched, when there is none or it is not
// finite.
bool ckReadValueText(QStringView text, double* value);
