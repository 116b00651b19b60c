/*
 * Chooses an entry's display text on each call, leaving Name itself untouched.
 */
#include "engine/AdapterEntry.h"

#include "common/Language.h"

std::string TAdapterEntry::GetDisplayName() const { return Kind == akInterface ? Name : Translate(Name); }
