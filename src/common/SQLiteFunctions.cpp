/*
 * Gives SQL locale-aware text comparison and case mapping. Each collation passes its row of a
 * constant table to one shared callback, which takes the locale and the case rule from it; the two
 * case functions are instances of one template. All of them receive UTF-16, which the library
 * converts to where needed.
 */
#include "common/SQLiteFunctions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/Collation.h"

namespace {

struct TCollation {
  const char* Name;
  TCollationLocale Locale;
  bool IgnoreCase;
};

// The library keeps pointers to these rows as callback arguments, so they must outlive every
// connection; static storage ensures that.
constexpr TCollation Collations[] = {
    {"USER", clUserLocale, false},
    {"USERNOCASE", clUserLocale, true},
    {"SYSTEM", clSystemLocale, false},
    {"SYSTEMNOCASE", clSystemLocale, true},
};

std::u16string_view Units(const void* Text, int Bytes) {
  // Lengths arrive in bytes, two to a unit: 10 bytes are 5 units.
  return {static_cast<const char16_t*>(Text), static_cast<size_t>(Bytes) / 2};
}

int Compare(void* Arg, int Bytes1, const void* Text1, int Bytes2, const void* Text2) {
  const auto* C = static_cast<const TCollation*>(Arg);
  const int R = CompareTextByLocale(C->Locale, C->IgnoreCase, Units(Text1, Bytes1), Units(Text2, Bytes2));
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}

template <std::u16string (*Map)(std::u16string_view)>
void MapCase(sqlite3_context* Context, int, sqlite3_value** Args) {
  // Fetched before the byte count is asked for, because the conversion to UTF-16 can change the
  // length. SQL NULL gives a null pointer and stays NULL.
  const void* Text = sqlite3_value_text16(Args[0]);
  if (!Text) {
    sqlite3_result_null(Context);
    return;
  }
  try {
    const std::u16string Out = Map(Units(Text, sqlite3_value_bytes16(Args[0])));
    // SQLITE_TRANSIENT makes the library take its own copy, as Out is gone on return.
    sqlite3_result_text16(Context, Out.data(), static_cast<int>(Out.size() * 2), SQLITE_TRANSIENT);
  } catch (const std::exception& E) {
    // A C++ exception must not pass through the library's C code, so it becomes an error of the
    // statement.
    sqlite3_result_error(Context, E.what(), -1);
  }
}

}  // namespace

int RegisterCollations(sqlite3* DB) {
  for (const auto& C : Collations) {
    const int R = sqlite3_create_collation_v2(DB, C.Name, SQLITE_UTF16, const_cast<TCollation*>(&C), Compare,
                                              nullptr);
    if (R != SQLITE_OK) return R;
  }
  return SQLITE_OK;
}

int RegisterFunctions(sqlite3* DB) {
  // The deterministic flag lets the functions be used in indexes, so the same text must keep
  // giving the same result.
  const int Flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
  int R = sqlite3_create_function_v2(DB, "uupper", 1, Flags, nullptr, MapCase<UpperCaseText>, nullptr, nullptr,
                                     nullptr);
  if (R == SQLITE_OK)
    R = sqlite3_create_function_v2(DB, "ulower", 1, Flags, nullptr, MapCase<LowerCaseText>, nullptr, nullptr,
                                   nullptr);
  return R;
}
