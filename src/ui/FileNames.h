#pragma once
// How a file chooser writes a picked name: quoted when asked and it holds a blank, so that a program
// path stays one word on a command line.
#include <string>

// Name in double quotes (inner ones doubled) when Quote is set and Name holds a blank; else Name.
std::string ChosenFileNameText(const std::string& Name, bool Quote);
