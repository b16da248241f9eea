#pragma once
// Test switch of the undo history: the next count steps of any drawing fail to begin, as when
// the scratch file cannot be written (the change is then not made).
void ckFailUndoBeginsForTests(int count);
