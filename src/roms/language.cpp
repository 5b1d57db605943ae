/*
 * Defines the interface-language flag; it starts as English.
 */
#include "roms/language.h"

bool english = true;
