/*
 * Supplies the statistics window with its captions, the amounts of its summary panes and the menu
 * of users. A pane mode selects both a title and a database query, in two switches that have to
 * cover the same modes. For the menu, StoredUserNames collects the names from the database and
 * UsersMenuOf, which needs no database, adds the entry for all users and settles which user is
 * checked.
 */
#include "stats/TotalsView.h"

#include <set>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "stats/QueryScope.h"
#include "stats/Quota.h"

bool IsReportPage(int Page) {
  return Page == tpDaily || Page == tpWeekly || Page == tpMonthly || Page == tpCustom;
}

bool UsersFilterAvailable(int Page) { return Page != tpAtGlance && Page != tpDialupSessions; }

std::string TotalsCaption(bool UserFilterOn, const std::string& UserFilterName, const std::string& AllUsersText,
                          int Page, uint8_t HoursShown) {
  std::string Caption = Translate("Usage Report for") + " " + (UserFilterOn ? UserFilterName : AllUsersText);
  // The hours filter is named only on the report pages, for example "Usage Report for Ann:
  // On-peak".
  if (IsReportPage(Page)) {
    if (HoursShown == 1) Caption += ": " + Translate("On-peak");
    if (HoursShown == 2) Caption += ": " + Translate("Off-peak");
  }
  return Caption;
}

std::string PaneModeTitle(uint8_t Mode, const TQuotaSetup& Quota) {
  switch (Mode) {
    case pmToday: return Translate("Today");
    case pmThisWeek: return Translate("This week");
    case pmThisMonth: return Translate("This month");
    case pmThisYear: return Translate("This year");
    case pmSlidingWindow: return Quota.GetSlidingWindowText();
    case pmSince: return Translate("Since");
    case pmSession: return Translate("Current session");
    default: TFX_ASSERT(false); return {};
  }
}

std::string PaneLabelText(uint8_t Mode, const TQuotaSetup& Quota) {
  return PaneModeTitle(Mode, Quota) + " \u25BE";
}

TUsageSum PaneModeUsage(TDiskDB& DB, uint8_t Mode, const std::string& User, const TQuotaSetup& Quota) {
  // Held until the return, so the hour range and the query that uses it fall under one lock.
  TSQLiteLock Lock(DB);
  switch (Mode) {
    case pmToday: return DB.GetDailyUsage(User);
    case pmThisWeek: return DB.GetWeeklyUsage(User);
    case pmThisMonth: return DB.GetMonthlyUsage(0, User);
    case pmThisYear: return DB.GetYearlyUsage(User);
    case pmSlidingWindow: {
      int32_t From = 0, To = 0;
      Quota.GetSlidingHourRange(From, To);
      return DB.GetSlidingWindowUsage(From, To, User);
    }
    // The first day is an output the pane does not need, as are the seconds of the session below.
    case pmSince: {
      int32_t FirstDay = 0;
      return DB.GetAllTimeUsage(FirstDay, User);
    }
    // The session query takes no user name, so User has no effect in this mode.
    case pmSession: {
      int64_t Seconds = 0;
      return DB.GetSessionUsage(Seconds);
    }
    default: TFX_ASSERT(false); return {};
  }
}

bool ResetSessionAvailable(int Page, uint8_t LeftMode, uint8_t RightMode, bool GraphSummaryEnabled,
                           uint8_t GraphInfoMode) {
  // The left pane counts only while its page is shown, the right pane on every page.
  return (Page == tpGeneral && LeftMode == pmSession) || RightMode == pmSession ||
         (GraphSummaryEnabled && GraphInfoMode == 3);
}

namespace {

// Steps the open query and appends each name not seen before, until every wanted name is seen (to the
// end without Wanted).
void ReadNames(TSQLiteDB& DB, std::set<std::string>* Wanted, std::set<std::string>& Seen, std::vector<std::string>& Names) {
  // Wanted is tested before Next, so no further row is read once the last name has been found. The
  // set is used up on the way.
  while (!(Wanted && Wanted->empty()) && DB.Next()) {
    std::string Name = DB.GetFieldAsString(0);
    // The name is erased and inserted before it is moved into the list, as the move leaves it
    // unspecified.
    if (Wanted) Wanted->erase(Name);
    if (Seen.insert(Name).second) Names.push_back(std::move(Name));
  }
}

}  // namespace

// Each name where the statement's scan meets it first. The sums know every name, so each scan stops at
// the last name's first row instead of reading years of rows. Over total_usage the statement scans
// usage, then peer_usage, both in row order.
std::vector<std::string> StoredUserNames(TSQLiteDB& DB, bool Summed, bool SyncInstances) {
  std::vector<std::string> Names;
  std::set<std::string> Seen;
  // Index 0 holds the names of the own rows, 1 those of the peers' rows.
  std::set<std::string> Wanted[2];
  if (Summed) {
    // Names whose rows were all deleted must stay out: the scan would look for them in vain and
    // read to the end of the table.
    DB.OpenQuery("SELECT PEER, USER_NAME FROM usage_block_sum GROUP BY PEER, USER_NAME HAVING SUM(ROW_COUNT) > 0");
    while (DB.Next()) Wanted[DB.GetFieldAsInt(0) ? 1 : 0].insert(DB.GetFieldAsString(1));
    DB.FreeQuery();
  }
  if (!Summed) {
    DB.OpenQuery(std::string("SELECT DISTINCT(USER_NAME) FROM ") + (SyncInstances ? "total_usage" : "usage"));
    ReadNames(DB, nullptr, Seen, Names);
  } else if (!SyncInstances) {
    DB.OpenQuery("SELECT DISTINCT(USER_NAME) FROM usage");
    ReadNames(DB, &Wanted[0], Seen, Names);
  } else {
    // NOT INDEXED keeps SQLite from walking an index, which would return the names in index order
    // instead of row order.
    DB.OpenQuery("SELECT USER_NAME FROM usage NOT INDEXED");
    ReadNames(DB, &Wanted[0], Seen, Names);
    DB.FreeQuery();
    // A name already listed from usage needs no second find; left in the set, it would only keep
    // the peer scan running.
    for (const std::string& Name : Seen) Wanted[1].erase(Name);
    // The joined form, such as "PC1\Ann", has to equal the names stored in the sums, or Wanted
    // would not empty and the scan would not stop early.
    DB.OpenQuery("SELECT COMP_NAME || '\\' || USER_NAME FROM peer_usage NOT INDEXED");
    ReadNames(DB, &Wanted[1], Seen, Names);
  }
  DB.FreeQuery();
  return Names;
}

TUsersMenu BuildUsersMenu(TDiskDB& DB, bool SyncInstances, const std::string& AllUsersText,
                          const std::string& LocalName, bool LoggedUserUsageOnly, const std::string& WindowsUser) {
  std::vector<std::string> Names;
  {
    TQueryScope Scope(DB);
    Names = StoredUserNames(DB, DB.SummaryReady(), SyncInstances);
  }
  return UsersMenuOf(std::move(Names), AllUsersText, LocalName, LoggedUserUsageOnly, WindowsUser);
}

TUsersMenu UsersMenuOf(std::vector<std::string> Names, const std::string& AllUsersText, const std::string& LocalName,
                       bool LoggedUserUsageOnly, const std::string& WindowsUser) {
  TUsersMenu Menu;
  Menu.Items.push_back({AllUsersText, false});
  for (std::string& Name : Names) {
    // Compared before the move below empties Name of its text.
    const bool Local = Name == LocalName;
    Menu.Items.push_back({std::move(Name), Local});
  }
  if (!LoggedUserUsageOnly) return Menu;
  int Found = -1;
  // Starts at 1 because item 0 is the entry for all users, which must not match a user who happens
  // to bear that text as a name.
  for (size_t I = 1; I < Menu.Items.size() && Found < 0; ++I)
    if (Menu.Items[I].Caption == WindowsUser) Found = static_cast<int>(I);
  // A user without stored usage gets an entry of their own, so that Checked points at an existing
  // item and the filter names the same user.
  if (Found < 0) {
    Menu.Items.push_back({WindowsUser, WindowsUser == LocalName});
    Found = static_cast<int>(Menu.Items.size()) - 1;
  }
  Menu.Checked = Found;
  Menu.FilterOn = true;
  Menu.FilterName = WindowsUser;
  return Menu;
}
