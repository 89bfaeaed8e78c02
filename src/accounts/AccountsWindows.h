// The accounts windows on their menu items.
#pragma once

void RegisterAccountsWindows();
