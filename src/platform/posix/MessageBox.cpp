/*
 * Prints warnings and errors to standard error instead of opening a window.
 */
#include <cstdio>

#include "platform/MessageBox.h"

void ShowWarningBox(const std::string& Text) { std::fprintf(stderr, "Warning: %s\n", Text.c_str()); }
void ShowErrorBox(const std::string& Text) { std::fprintf(stderr, "Error: %s\n", Text.c_str()); }
