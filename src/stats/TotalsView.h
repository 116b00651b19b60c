#pragma once
// The statistics window's decisions over plain data: its pages, the caption, which commands are
// available where, the General page's pane modes and their sums, and the users menu.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DiskDB.h"

class TQuotaSetup;

// The pages, in the order of their tabs.
enum TTotalsPage : int {
  tpGeneral = 0, tpDaily, tpWeekly, tpMonthly, tpAtGlance, tpCustom, tpDialupSessions, tpHourly, tpPageCount
};
// The per-day, per-week, per-month and custom pages.
bool IsReportPage(int Page);
// The users filter applies everywhere but At a Glance and the dial-up log.
bool UsersFilterAvailable(int Page);

// "Usage Report for <user>", with ": On-peak" or ": Off-peak" while a report page shows.
std::string TotalsCaption(bool UserFilterOn, const std::string& UserFilterName, const std::string& AllUsersText,
                          int Page, uint8_t HoursShown);

// Pane modes of the General page.
enum TPaneMode : uint8_t {
  pmToday = 0, pmThisWeek, pmThisMonth, pmThisYear, pmSlidingWindow, pmSince, pmSession, pmModeCount
};
// The translated title of a mode (the sliding window's is its quota's text); another mode fails an
// assertion.
std::string PaneModeTitle(uint8_t Mode, const TQuotaSetup& Quota);
// The pane's clickable title: its mode's title, a space and a small down arrow.
std::string PaneLabelText(uint8_t Mode, const TQuotaSetup& Quota);
// The sums of a mode, with its sub-title as Caption; the user's only when UserName is not empty.
TUsageSum PaneModeUsage(TDiskDB& DB, uint8_t Mode, const std::string& UserName, const TQuotaSetup& Quota);

// "Current session" of the Reset menu: when a pane shows the session (the left one only on the
// General page) or the graph window shows the session totals.
bool ResetSessionAvailable(int Page, uint8_t LeftMode, uint8_t RightMode, bool GraphSummaryEnabled,
                           uint8_t GraphInfoMode);

struct TUserMenuItem {
  std::string Caption;  // also its hint: the name as stored, or "All Users Combined"
  bool Default = false; // the local user's own rows
};
struct TUsersMenu {
  std::vector<TUserMenuItem> Items;  // the first is every user
  int Checked = 0;
  bool FilterOn = false;
  std::string FilterName;
};
// The users of the database (with LAN peers' when SyncInstances) in the order they are stored;
// LocalName is the name the local rows carry. With LoggedUserUsageOnly the Windows user is checked,
// added when missing.
TUsersMenu BuildUsersMenu(TDiskDB& DB, bool SyncInstances, const std::string& AllUsersText,
                          const std::string& LocalName, bool LoggedUserUsageOnly, const std::string& WindowsUser);
// Its two halves: the names, as "SELECT DISTINCT(USER_NAME)" over usage or total_usage returns them
// (Summed: the sums are current and may name them; any connection, any thread), and the menu of them.
std::vector<std::string> StoredUserNames(TSQLiteDB& DB, bool Summed, bool SyncInstances);
TUsersMenu UsersMenuOf(std::vector<std::string> Names, const std::string& AllUsersText, const std::string& LocalName,
                       bool LoggedUserUsageOnly, const std::string& WindowsUser);
