/*
 * Ignores its argument: nothing is posted on this platform.
 */
#include "engine/MainWindowPost.h"

void PostToMainWindowByClass(uint32_t) {}
