// The names by which the desktop knows the window. Qt gives the X11 window the application name as
// its class, which the desktop entry's StartupWMClass must name for the launcher to match the two;
// Wayland's app id is the desktop file name, which is also the AppStream id.
#pragma once

namespace tarvelin {

inline constexpr const char* kApplicationName = "tarvelin-gui";
inline constexpr const char* kDesktopId = "org.tarvelin.Tarvelin";

// Gives the running QApplication its name, version, desktop file name and window icon.
void SetApplicationIdentity();

// The style that the window draws with unless the user names one (-style, QT_STYLE_OVERRIDE): on
// Windows the system's own look, windowsvista, whatever platform draws it; elsewhere Qt's choice.
void UsePlatformStyle();

}  // namespace tarvelin
