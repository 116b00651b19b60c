#pragma once
// The sort state of the report lists: +-(column + 1), the sign giving the direction.
#include <algorithm>
#include <cstdint>
#include <vector>

// A click on Column: the same column again turns the direction round, another one sorts by it
// ascending. ZeroIsFirst: a state of 0 counts as the first column ascending.
inline void ClickSortColumn(int32_t& State, int Column, bool ZeroIsFirst) {
  const int32_t Current = State == 0 && ZeroIsFirst ? 1 : State;
  State = (Current == Column + 1 || Current == -(Column + 1)) ? -Current : Column + 1;
}

// -1, 0 or 1.
template <class T> int CompareValues(const T& A, const T& B) { return A < B ? -1 : (B < A ? 1 : 0); }

// Sorts Rows by the state's column (0 counts as the first, ascending), keeping their order where
// they compare equal; the total row goes first with TotalOnTop, else last, in either direction.
// CompareBy(A, B, Column) gives -1, 0 or 1, Column counted from 1.
template <class T, class TIsTotal, class TCompareBy>
void SortReportRows(std::vector<T>& Rows, int32_t State, bool TotalOnTop, TIsTotal IsTotal, TCompareBy CompareBy) {
  const int32_t S = State == 0 ? 1 : State;
  const int Sign = S < 0 ? -1 : 1;
  const int32_t Column = S < 0 ? -S : S;
  std::stable_sort(Rows.begin(), Rows.end(), [&](const T& A, const T& B) {
    const bool TA = IsTotal(A), TB = IsTotal(B);
    if (TA || TB) return TA != TB && TA == TotalOnTop;
    return CompareBy(A, B, Column) * Sign < 0;
  });
}
