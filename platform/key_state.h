#pragma once
// Which keys are held down at the moment, from the key events the application delivers (the
// asynchronous key state of the idle updates). Mouse buttons are QGuiApplication::mouseButtons().

namespace plat {

// Starts following the application's key events (once; later calls do nothing). Needs a
// QCoreApplication; without one nothing is followed.
void trackKeyState();
// TRUE while the Qt key is held down: pressed and not yet released since tracking began.
bool isKeyDown(int qtKey);
// Forgets every held key (the application lost the keyboard, or a test starts afresh).
void clearKeyState();

} // namespace plat
