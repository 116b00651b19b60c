#pragma once
// The rows of the Dial-up Sessions page: the logged sessions, optionally of one connection, in the
// order of their end times, with a total row; their texts and their sort order.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Conversion.h"
#include "engine/DiskDB.h"
#include "engine/RasLogger.h"
#include "ui/ListViewModel.h"

// A session's ConnectTime is never 0; the total row's is.
inline bool IsDialupTotal(const TRasItem& Item) { return Item.ConnectTime == 0; }

// The connection names of the filter list: the translated "All Dial-up Connections", then every
// logged connection in the order the database gives them.
std::vector<std::string> DialupFilterEntries(TDiskDB& DB);

struct TDialupListOptions {
  std::string Connection;  // empty: every connection
  bool Descending = false;  // DescendingOrderInReports
  bool TotalOnTop = false;  // ShowTotalOnTop
};
// The sessions, oldest end first (reversed when Descending), and the total row first or last; any
// connection, any thread.
std::vector<TRasItem> LoadDialupSessions(TSQLiteDB& DB, const TDialupListOptions& Options);

// The row's texts; the image is 1 for the total row, else 0.
TListItemModel DialupRowTexts(const TRasItem& Item, const TUnitFormat& Format);

// The sort state is +-(column + 1), 0 at start; a click on the same column turns it round.
void DialupColumnClick(int32_t& State, int Column);
// Sorts by the state's column; the total row stays first (TotalOnTop) or last in both directions.
void SortDialupSessions(std::vector<TRasItem>& Items, int32_t State, bool TotalOnTop);
