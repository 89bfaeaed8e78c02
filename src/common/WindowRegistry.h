// Which window each menu item opens; the subsystems register theirs at startup.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

enum class WindowKind {
    Child,     // modeless child of the main window
    TopLevel,  // a separate window
    Modal      // shown modally over the main window
};

enum class WindowSize {
    Sizable,  // the user may resize and maximise it
    Fixed     // the size of its form: no maximise, no resize
};

struct WindowEntry {
    std::string menuCode;    // object name of the menu item, e.g. "mmh"
    std::string windowName;  // object name of the window, e.g. "fMHouses"
    WindowKind kind = WindowKind::Child;
    std::function<QWidget*()> create;
    WindowSize size = WindowSize::Sizable;
};

void RegisterWindow(WindowEntry entry);
const WindowEntry* FindWindowEntry(std::string_view menuCode);
// Every registered window, in the order registered.
const std::vector<WindowEntry>& AllWindows();
