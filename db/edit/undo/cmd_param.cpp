/*
 * Each constructor gives its packet a newly allocated index list for n entries.
 */
#include "db/edit/undo/cmd_param.h"

namespace undopkt {

CKParamArcR2AX::CKParamArcR2AX(int n) : m_pList(std::make_shared<CKIntAr>(n)) {}

CKParamOval2RAX::CKParamOval2RAX(int n) : m_pList(std::make_shared<CKIntAr>(n)) {}

} // namespace undopkt
