// The store's "MainWindow" key, which holds the main window's place, the
// recent files and the names the file dialogs last showed.
#pragma once

#include <string>

inline const std::string kMainWindowSection = "MainWindow";
