/*
 * Maps a level letter to menu flags: S opens all four, M three, A only admin.
 */
#include "Levels.h"

MenuVisibility MenusForLevel(std::string_view level) {
    MenuVisibility menus;
    menus.admin = level == "M" || level == "S" || level == "A";
    menus.manager = menus.reports = level == "M" || level == "S";
    menus.system = level == "S";
    return menus;
}
