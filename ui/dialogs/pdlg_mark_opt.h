#pragma once
// CPdlgMarkOpt: the numbering dialog of the mark and text commands (start number, letters or
// digits, start text, increments, digit width, prefix, suffix, full-width digits, the
// prefix-and-suffix switch). Until its page is built only the fields its callers fill and read
// are here: DoModal runs through the modal-dialog hook and answers IDCANCEL when no handler
// answers it.

#include "platform/win_types.h"

#include <QDialog>
#include <QString>

class QWidget;

class CPdlgMarkOpt : public QDialog {
public:
    explicit CPdlgMarkOpt(QWidget* parent = nullptr);
    ~CPdlgMarkOpt() override;

    // IDCANCEL without a modal-dialog handler; else the handler's answer.
    int DoModal();

    int m_nStart = 1;
    int m_bLetters = 0;
    QString m_strStart;
    int m_nIncDigit = 1;
    int m_nIncLetter = 1;
    int m_nWidth = 1;
    QString m_strPrefix;
    QString m_strSuffix;
    int m_bFullWidth = 0;
    int m_bPreSuf = 0;
};
