#pragma once
// The small formula calculator: + - * / with the usual precedence, unary minus, right-
// associative powers (^), parentheses and named variables resolved by a callback.

// Resolves a variable: returns non-zero and sets value when name is known; 0 stops the
// calculation with failure.
using KCalcVarProc = int (*)(const char16_t* name, double& value, void* context);

// Evaluates formula into result (0 at start). 1 on success; 0 for a syntax error, an
// unresolved variable, a missing callback or a result out of range; -1 for a division by zero.
int kCalculator(double& result, const char16_t* formula, KCalcVarProc proc, void* context);
// Parses formula without evaluating and hands every variable name to proc; 1 when it parsed
// and every call returned non-zero, else 0 (also with a null proc).
int kGetVarNmLst(const char16_t* formula, KCalcVarProc proc, void* context);
// 1 when text is a variable name alone, or a name, "=" and a formula that parses.
int kCheckFormula(const char16_t* text);
