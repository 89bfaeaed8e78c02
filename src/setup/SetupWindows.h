// Registers the lottery setup windows with their menu items.
#pragma once

void RegisterSetupWindows();
