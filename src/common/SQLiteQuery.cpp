// The prepared query: one statement at a time, its fields and its parameters.
#include <sqlite3.h>

#include <algorithm>

#include "common/SQLiteDB.h"

// Only the first statement in SQL is compiled, since no tail pointer is taken. Text that is empty
// or just a comment compiles to a null statement: no columns are listed, and Next, Exec and
// FreeQuery then assert. An open query is freed first, so its handle is not lost and FColumns
// starts empty.
void TSQLiteDB::OpenQuery(const std::string& SQL) {
  CheckLocked();
  if (FPrepStmt) FreeQuery();
  sqlite3_stmt* S = nullptr;
  CheckResult(sqlite3_prepare_v2(FDBHandle, SQL.data(), static_cast<int>(SQL.size()), &S, nullptr));
  FPrepStmt = S;
  const int N = S ? sqlite3_column_count(S) : 0;
  for (int I = 0; I < N; ++I) {
    const char* Name = sqlite3_column_name(S, I);
    FColumns.emplace_back(Name ? Name : "");
  }
}

bool TSQLiteDB::Next() {
  CheckLocked();
  Assert(FPrepStmt != nullptr, "SQLiteDB", 303);
  // After SQLITE_ROW the field getters read this row until the next step, reset or FreeQuery.
  const int R = sqlite3_step(FPrepStmt);
  if (R == SQLITE_ROW) return true;
  if (R == SQLITE_DONE) return false;
  // A busy or damaged database must not read as "no rows".
  RaiseError(R, sqlite3_errmsg(FDBHandle));
}

void TSQLiteDB::Exec() {
  CheckLocked();
  Assert(FPrepStmt != nullptr, "SQLiteDB", 303);
  const int R = sqlite3_step(FPrepStmt);
  // Copied before the reset, because the text belongs to the connection and a later call on it may
  // replace it.
  const std::string Message = sqlite3_errmsg(FDBHandle);
  // The reset comes before any error is raised, so a failed statement does not stay half run. It
  // keeps the bound parameters: a second Exec reuses those that were not set again.
  const int Reset = sqlite3_reset(FPrepStmt);
  if (R != SQLITE_ROW && R != SQLITE_DONE) RaiseError(R, Message);
  CheckResult(Reset);
}

void TSQLiteDB::FreeQuery() {
  CheckLocked();
  Assert(FPrepStmt != nullptr, "SQLiteDB", 303);
  // finalize only repeats the error of the last step, which Next or Exec has already raised.
  sqlite3_finalize(FPrepStmt);
  // Null marks that no query is open; otherwise OpenQuery would finalize the same statement a
  // second time.
  FPrepStmt = nullptr;
  FColumns.clear();
}

// Fields count from 0: with three columns, 0, 1 and 2 pass. The -1 that FieldIndex gives for an
// unknown name is caught here.
void TSQLiteDB::CheckFieldIndex(int Index) {
  CheckLocked();
  Assert(FPrepStmt != nullptr && Index >= 0 && Index < sqlite3_column_count(FPrepStmt), "SQLiteDB", 594);
}

// Parameters count from 1, as SQLite numbers them, so the 0 that ParamIndex gives for an unknown
// name is caught here.
void TSQLiteDB::CheckParamIndex(int Index) {
  CheckLocked();
  Assert(FPrepStmt != nullptr && Index >= 1 && Index <= sqlite3_bind_parameter_count(FPrepStmt), "SQLiteDB", 293);
}

// NULL reads as 0, and a larger integer keeps just its lower 32 bits: 4294967297 reads as 1.
int32_t TSQLiteDB::GetFieldAsInt(int Index) {
  CheckFieldIndex(Index);
  return sqlite3_column_int(FPrepStmt, Index);
}

int64_t TSQLiteDB::GetFieldAsInt64(int Index) {
  CheckFieldIndex(Index);
  return sqlite3_column_int64(FPrepStmt, Index);
}

std::string TSQLiteDB::GetFieldAsString(int Index) {
  CheckFieldIndex(Index);
  const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(FPrepStmt, Index));
  if (!Text) return {};
  // The length is asked after the text, so it measures the UTF-8 form; using it also keeps zero
  // bytes inside the value.
  return std::string(Text, static_cast<size_t>(sqlite3_column_bytes(FPrepStmt, Index)));
}

bool TSQLiteDB::GetFieldIsNull(int Index) {
  CheckFieldIndex(Index);
  return sqlite3_column_type(FPrepStmt, Index) == SQLITE_NULL;
}

// NULL and a text that TextToDateTime cannot read both give 0; GetFieldIsNull tells them apart.
TDateTime TSQLiteDB::GetFieldAsDateTime(int Index) {
  if (GetFieldIsNull(Index)) return 0;
  return TextToDateTime(GetFieldAsString(Index));
}

// Case matters, and of two columns with the same name the first is found.
int TSQLiteDB::FieldIndex(const std::string& Name) const {
  const auto It = std::find(FColumns.begin(), FColumns.end(), Name);
  return It == FColumns.end() ? -1 : static_cast<int>(It - FColumns.begin());
}

int32_t TSQLiteDB::GetFieldByNameAsInt(const std::string& Name) { return GetFieldAsInt(FieldIndex(Name)); }
int64_t TSQLiteDB::GetFieldByNameAsInt64(const std::string& Name) { return GetFieldAsInt64(FieldIndex(Name)); }
std::string TSQLiteDB::GetFieldByNameAsString(const std::string& Name) { return GetFieldAsString(FieldIndex(Name)); }
TDateTime TSQLiteDB::GetFieldByNameAsDateTime(const std::string& Name) {
  return GetFieldAsDateTime(FieldIndex(Name));
}

void TSQLiteDB::SetParamAsInt(int Index, int32_t Value) {
  CheckParamIndex(Index);
  CheckResult(sqlite3_bind_int(FPrepStmt, Index, Value));
}

void TSQLiteDB::SetParamAsInt64(int Index, int64_t Value) {
  CheckParamIndex(Index);
  CheckResult(sqlite3_bind_int64(FPrepStmt, Index, Value));
}

void TSQLiteDB::SetParamAsString(int Index, const std::string& Value) {
  CheckParamIndex(Index);
  if (Value.empty() && NullEmptyStrings) {
    CheckResult(sqlite3_bind_null(FPrepStmt, Index));
    return;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, which is needed because callers
  // pass temporaries such as the result of DateTimeToText.
  CheckResult(sqlite3_bind_text(FPrepStmt, Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT));
}

void TSQLiteDB::SetParamAsDate(int Index, TDateTime Value) {
  if (Value == 0 && NullZeroDateTime) return ParamSetNull(Index);
  // For a year outside 1 to 9999 the text is empty, and NullEmptyStrings then decides between NULL
  // and an empty string.
  SetParamAsString(Index, DateTimeToText(Value, false));
}

void TSQLiteDB::SetParamAsDateTime(int Index, TDateTime Value) {
  if (Value == 0 && NullZeroDateTime) return ParamSetNull(Index);
  SetParamAsString(Index, DateTimeToText(Value, true));
}

void TSQLiteDB::ParamSetNull(int Index) {
  CheckParamIndex(Index);
  CheckResult(sqlite3_bind_null(FPrepStmt, Index));
}

int TSQLiteDB::ParamIndex(const std::string& Name) {
  CheckLocked();
  Assert(FPrepStmt != nullptr, "SQLiteDB", 303);
  // Name comes without its colon: "Id" looks up ":Id". Parameters written with "@" or "$" are not
  // found this way.
  return sqlite3_bind_parameter_index(FPrepStmt, (":" + Name).c_str());
}

void TSQLiteDB::SetParamByNameAsInt(const std::string& Name, int32_t Value) { SetParamAsInt(ParamIndex(Name), Value); }
void TSQLiteDB::SetParamByNameAsInt64(const std::string& Name, int64_t Value) {
  SetParamAsInt64(ParamIndex(Name), Value);
}
void TSQLiteDB::SetParamByNameAsString(const std::string& Name, const std::string& Value) {
  SetParamAsString(ParamIndex(Name), Value);
}
void TSQLiteDB::SetParamByNameAsDateTime(const std::string& Name, TDateTime Value) {
  SetParamAsDateTime(ParamIndex(Name), Value);
}
