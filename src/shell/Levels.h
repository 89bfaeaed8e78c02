// Which business menus a level letter opens.
#pragma once

#include <string_view>

struct MenuVisibility {
    bool system = false;
    bool manager = false;
    bool reports = false;
    bool admin = false;
    bool operator==(const MenuVisibility& o) const {
        return system == o.system && manager == o.manager && reports == o.reports &&
               admin == o.admin;
    }
};

// Letters compare exactly; an unknown or missing letter opens none of the four.
MenuVisibility MenusForLevel(std::string_view level);
