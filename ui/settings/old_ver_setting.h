#pragma once
// Taking over the previous version's settings on the first start of this version: the old
// style folder (the previous version's "StylePath") is copied and converted into the new
// one, the program options are carried over key by key and the new setting files recorded.
// The registry value "UsrSettingCnv" of the version key remembers the answer.

class CZlBase;

// Asks once per user (the take-over dialog) and takes the settings over when the user
// confirms; base is the drawing that gets the new layer colours. 1 when taken over, else 0.
int Zilui_CheckOldVerSetting(CZlBase* base);

namespace tvui {

// The registry paths the take-over uses.
extern const char16_t kVersionKey[];      // the current user's key of this version
extern const char16_t kOldGeneralKey[];   // the previous version's general key
extern const char16_t kOldAppRegistry[];  // the previous version's application profile root
extern const char16_t kInstallGeneralKey[]; // the installation's general key (local machine)

} // namespace tvui
