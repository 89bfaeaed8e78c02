// Registers the writer and ticket windows with their menu items.
#pragma once

void RegisterWritersWindows();
