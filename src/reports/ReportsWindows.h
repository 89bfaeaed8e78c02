// The report windows of the Reports and System menus.
#pragma once

void RegisterReportsWindows();
