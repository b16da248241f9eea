#pragma once
// The application's command strings ("tip\nshort name" by command id) and prompts, found by
// resource number through tvui::LoadResString and zilres::findText.

// Makes the texts known to the resource library (done when the library loads; calling it
// again does no harm).
void ckRegisterCmdStrings();
