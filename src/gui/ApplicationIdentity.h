// The names by which the desktop knows the window. Qt gives the X11 window the application name as
// its class, which the desktop entry's StartupWMClass must name for the launcher to match the two;
// Wayland's app id is the desktop file name, which is also the AppStream id.
#pragma once

#include <string>

namespace tarvelin {

inline constexpr const char* kApplicationName = "tarvelin-gui";
inline constexpr const char* kDesktopId = "org.tarvelin.Tarvelin";

// The program's own file name, without ".exe", by which its help, its version and its messages name
// it, as `tarvelin` names itself: tarvelw.exe on Windows, tarvelin-gui elsewhere.
#ifdef _WIN32
inline constexpr const char* kProgramName = "tarvelw";
#else
inline constexpr const char* kProgramName = "tarvelin-gui";
#endif

// What --version prints: "tarvelin-gui 1.2.1".
std::string VersionLine();

// Gives the running QApplication its name, version, desktop file name and window icon.
void SetApplicationIdentity();

// The style that the window draws with unless the user names one (-style, QT_STYLE_OVERRIDE): on
// Windows the system's own look, windowsvista, whatever platform draws it; elsewhere Qt's choice.
void UsePlatformStyle();

}  // namespace tarvelin
