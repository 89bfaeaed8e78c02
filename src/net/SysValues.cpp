/*
 * One shared SysValuesData, created on first call, kept for the whole run.
 */
#include "SysValues.h"

SysValuesData& SysValues() {
    static SysValuesData values;
    return values;
}
