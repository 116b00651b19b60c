/*
 * Holds the rows of the hidden options list and moves their values between the settings and an
 * editable copy. A static table describes each row, and FValues holds one value per row at the
 * same index. Control runs from LoadFromSettings through ValueText and SetValueText to
 * SaveToSettings; edits stay in the copy until that last call. Most rows are keys of the settings
 * table, while a few live in objects of their own and are handled by target. The peer list is
 * shared, so it is read and written under its lock.
 */
#include "shell/HiddenOptions.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "common/Exceptions.h"
#include "common/Format.h"
#include "common/IPAddr.h"
#include "common/TextRules.h"
#include "engine/SNMPAuthInfo.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"
#include "stats/Quota.h"
#include "tools/ConnMonHosts.h"

namespace {

// Where a row's value lives: a key of the settings table, or an object of its own.
enum TTarget : uint8_t { tgKey, tgSyncPeers, tgSlidingWindow, tgDBLocation, tgConnMonTimeOut, tgConnMonRetries };
// Extra rules of a row beyond its kind.
enum TRule : uint8_t {
  ruNone,
  ruSilentNonInteger,  // a text that is no integer is ignored, not refused
  ruAnyAddress,        // any text goes through StrToIPv4 (unreadable text is 255.255.255.255)
  ruNotEmpty,
  // An SNMP connection string, whose passwords are masked when shown and put back when entered.
  ruConnString,
  // Each comma-separated item must read as an IPv4 address.
  ruPeerList,
};

constexpr int64_t I32Min = std::numeric_limits<int32_t>::min(), I32Max = std::numeric_limits<int32_t>::max();

// One line of the list. Section and Key are set only when Target is tgKey and are null otherwise,
// so KeyOf must not be called for other targets. Min and Max are checked for hkInt rows only.
struct TRow {
  const char* Name;
  THiddenKind Kind;
  const char* Section = nullptr;
  const char* Key = nullptr;
  TTarget Target = tgKey;
  int64_t Min = I32Min, Max = I32Max;
  TRule Rule = ruNone;
};

TRow B(const char* Name, const char* Section, const char* Key) { return {Name, hkBool, Section, Key}; }
TRow I(const char* Name, const char* Section, const char* Key, int64_t Min = I32Min, int64_t Max = I32Max,
       TRule Rule = ruNone) {
  return {Name, hkInt, Section, Key, tgKey, Min, Max, Rule};
}
TRow T(const char* Name, const char* Section, const char* Key, TRule Rule = ruNone) {
  return {Name, hkText, Section, Key, tgKey, I32Min, I32Max, Rule};
}
// A row kept outside the settings table. Its default comes from DefaultOf, and both loading and
// saving need a case for its target.
TRow Own(const char* Name, THiddenKind Kind, TTarget Target, int64_t Min = I32Min, TRule Rule = ruNone) {
  return {Name, Kind, nullptr, nullptr, Target, Min, I32Max, Rule};
}

// Built at the first call and then kept. A row's position is its number everywhere, FValues
// included, so inserting or moving a line renumbers the rows after it. RowAt checks against
// RowCount and not against this table's size, so the two must be changed together.
const std::vector<TRow>& Rows() {
  static const std::vector<TRow> R = {
      B("Totals shown on the top", "Usage", "ShowTotalOnTop"),
      I("Hours shown in hourly report (0: unlimited)", "Usage", "HourlyReportOutputLimit", 0),
      {"Sync broadcast target address", hkAddress, "Main", "SyncBroadcastAddress", tgKey, I32Min, I32Max,
       ruAnyAddress},
      Own("Sync computer with IP addresses", hkText, tgSyncPeers, I32Min, ruPeerList),
      B("Descending order in reports", "Usage", "DescendingOrderInReports"),
      {"Usage adjustment (factor)", hkReal, "Usage", "UsageAdjustment"},
      B("Frameless tray icon graph", "Graph", "FramelessTrayGraph"),
      B("Frameless graph window", "Graph", "FramelessWindowGraph"),
      Own("Sliding window (hours)", hkInt, tgSlidingWindow, 0),
      B("Fade click-through graph", "Graph", "FadeClickThroughGraph"),
      B("Show dial-up speed in tooltip", "Main", "ShowDialupSpeedInTooltip"),
      B("One-colour graph labels", "Graph", "MonochromeGraphLabels"),
      Own("Database location (path)", hkText, tgDBLocation),
      I("Time zone offset (mins)", "Advanced", "TZOffSetMins"),
      I("Dialup auto-connect delay (secs)", "Main", "DialUpAutoConnectDelay"),
      I("Minute ticks every (secs)", "Graph", "MinuteTicksPeriod"),
      B("Enable grid lines in reports", "Main", "EnableGridLines"),
      B("Snap graph to desktop edges", "Graph", "Sticky"),
      B("Smooth graph spikes", "Graph", "EnableSmooth"),
      I("No. of digits after decimal (0: auto)", "Usage", "NumberOfDecimals"),
      {"Dial-up check ping IP address", hkAddress, "Main", "RasCheckPingAddress"},
      I("Dial-up check ping timeout (secs)", "Main", "RasCheckPingTimeout"),
      B("Logged user usage only", "Usage", "LoggedUserUsageOnly"),
      B("Usage hotkey opens quota dialog", "Main", "UsageHotkeyOpensQuota"),
      I("Force rate unit (0: auto, 1: kilo, 2: mega)", "Main", "RateUnit", 0, 2),
      I("Router SNMP version (1-3 or 0 for default)", "Main", "SNMPVersion", 0, 3),
      T("Router SNMP v1 and v2 community", "Main", "RouterCommunity", ruNotEmpty),
      T("Router SNMP v3 connection string", "Main", "RouterConnString", ruConnString),
      I("Router poll interval (ms)", "Main", "RouterPollInterval", 0),
      B("Use thousand separator", "Main", "UseThousandSeparator"),
      B("Overlay desk band numbers", "Graph", "OverlayDeskBandNumbers"),
      I("Mean samples", "Main", "MaxMeanSamples", 1, I32Max, ruSilentNonInteger),
      I("Rates font size", "Graph", "FontSize", 1, I32Max, ruSilentNonInteger),
      B("Hide notification area icon", "Main", "HideNotificationAreaIcon"),
      B("Swap upload and download", "Main", "SwapInOut"),
      B("Hide graph on full-screen apps", "Main", "HideGraphOnFullScreen"),
      B("Keep track of TCP/UDP connections", "Main", "KeepTrackOfConnections"),
      B("Show unit (bytes or bits) on the graph", "Main", "ShowUnitOnGraph"),
      Own("Connection monitor timeout (secs)", hkInt, tgConnMonTimeOut, 1),
      Own("Connection monitor retries", hkInt, tgConnMonRetries, 1),
      I("Graph line width", "Main", "GraphLineWidth", 1),
      B("Physical adapters only", "Main", "PhysicalAdaptersOnly"),
      B("Show graph grid and axes", "Graph", "EnableGridAndAxes"),
      B("Show graph time stamps if ticks are on", "Main", "ShowGraphTimeStamp"),
      B("Show features related to dial-up", "Main", "ShowDialupFeatures"),
      B("Show features related to on/off-peak hours", "Main", "ShowPeakHrFeatures"),
      B("Display file names in applications report", "Main", "ShowFileNamesForApps"),
      T("Write graph data to a CSV file", "Main", "WriteGraphDataCSVFile"),
  };
  return R;
}

const TRow& RowAt(int Row) {
  TFX_ASSERT(Row >= 0 && Row < THiddenOptions::RowCount);
  return Rows()[static_cast<size_t>(Row)];
}

const TSettingKey& KeyOf(const TRow& R) {
  const TSettingKey* K = FindSettingKey(R.Section, R.Key);
  // A row whose section and key are missing from the settings table stops here, which catches a
  // misspelt name in the table above.
  TFX_ASSERT(K);
  return *K;
}

// The value a row has before anything is loaded, and the one IsDefault compares with. Key rows
// take theirs from the settings table; the peer list and the database location start as empty
// text.
TSettingValue DefaultOf(const TRow& R) {
  TSettingValue V;
  switch (R.Target) {
    case tgKey: return DefaultValue(KeyOf(R));
    case tgSlidingWindow: V.I = TQuotaSetup{}.SlidingWindowHours; break;
    case tgConnMonTimeOut: V.I = 60; break;
    case tgConnMonRetries: V.I = 2; break;
    case tgSyncPeers:
    case tgDBLocation: break;
  }
  return V;
}

std::string Trim(const std::string& Text) { return std::string(TrimBlanksAndControls(Text)); }

// The comma-separated items of a peer list, trimmed; empty items left out.
std::vector<std::string> PeerItems(const std::string& Text) {
  std::vector<std::string> Items;
  size_t Start = 0;
  // Start may equal the size, which gives one last empty item that is dropped. The text "a, ,b"
  // gives a and b.
  while (Start <= Text.size()) {
    // Without a further comma the search result is cut to the text's length, so the last item runs
    // to the end and the next Start ends the loop.
    const size_t Comma = std::min(Text.find(',', Start), Text.size());
    if (std::string Item = Trim(Text.substr(Start, Comma - Start)); !Item.empty()) Items.push_back(Item);
    Start = Comma + 1;
  }
  return Items;
}

// The connection string as it may be shown: it is parsed, its passwords are replaced and it is put
// together again, so its form can differ from the stored text.
std::string MaskedConnString(const std::string& Stored) {
  TSNMPAuthInfo A;
  try {
    A.SetConnectionString(Stored);
  } catch (const EConnectionStringError&) {
    return Stored;  // nothing readable to mask
  }
  // An empty password stays empty, so the user can see that none is set.
  if (!A.AuthPassword.empty()) A.AuthPassword = HiddenPasswordMask;
  if (!A.PrivPassword.empty()) A.PrivPassword = HiddenPasswordMask;
  return A.GetConnectionString();
}

// The typed string with each still-masked password replaced by the stored one; raises
// EConnectionStringError when the text is no connection string.
std::string UnmaskedConnString(const std::string& Typed, const std::string& Stored) {
  TSNMPAuthInfo New, Old;
  New.SetConnectionString(Typed);
  // An unreadable stored string does not stop the entry of a new one; only the typed text may
  // raise.
  try {
    Old.SetConnectionString(Stored);
  } catch (const EConnectionStringError&) {
  }
  // A password equal to the mask counts as untouched. The two are handled separately, so one can
  // be changed while the other is kept.
  if (New.AuthPassword == HiddenPasswordMask) New.AuthPassword = Old.AuthPassword;
  if (New.PrivPassword == HiddenPasswordMask) New.PrivPassword = Old.PrivPassword;
  return New.GetConnectionString();
}

// Takes True or False in any letter case, or a number, where 0 is false and any other value, such
// as 2, is true. Value is left alone when the text is neither.
bool ParseBool(const std::string& Text, bool& Value) {
  if (SameTextAscii(Text, "True") || SameTextAscii(Text, "False")) {
    Value = SameTextAscii(Text, "True");
    return true;
  }
  double D = 0;
  if (!TryStrToFloatAnyForm(Text, D)) return false;
  Value = D != 0;
  return true;
}

}  // namespace

THiddenOptions::THiddenOptions() {
  // Filled in row order, so that FValues[Row] belongs to RowAt(Row).
  for (int R = 0; R < RowCount; ++R) FValues.push_back(DefaultOf(RowAt(R)));
}

const char* THiddenOptions::Name(int Row) { return RowAt(Row).Name; }
THiddenKind THiddenOptions::Kind(int Row) { return RowAt(Row).Kind; }

std::string THiddenOptions::ValueText(int Row) const {
  const TRow& R = RowAt(Row);
  // RowAt has asserted the range of Row by now, so it must come before this index.
  const TSettingValue& V = FValues[Row];
  switch (R.Kind) {
    // Switches, integers and addresses share the field I; reals use D and texts use S.
    case hkBool: return V.I ? "True" : "False";
    case hkInt: return std::to_string(V.I);
    case hkAddress: return IPv4ToStr(static_cast<uint32_t>(V.I));
    case hkReal: return Format("%g", V.D);
    // The connection string leaves here masked, and SetValueText undoes the masking when the text
    // comes back.
    case hkText: return R.Rule == ruConnString ? MaskedConnString(V.S) : V.S;
  }
  return {};
}

// Reads the typed text by the row's kind, then applies the row's rule and limits. There are three
// outcomes: true when the value is taken, false when a silent row ignores the text, and
// EConvertError when it is refused. Only the copy in FValues changes, never the settings.
bool THiddenOptions::SetValueText(int Row, const std::string& Text) {
  const TRow& R = RowAt(Row);
  const std::string Typed = Trim(Text);
  // Work is done on a copy, so a refused or ignored text leaves the row's old value in place.
  TSettingValue V = FValues[Row];
  bool Ok = true;
  switch (R.Kind) {
    case hkBool: {
      bool B = false;
      Ok = ParseBool(Typed, B);
      V.I = B;
      break;
    }
    case hkInt:
      // Read as 64 bits and then held to 32, because SaveToSettings narrows some of these values.
      // For "Mean samples" the text abc is ignored here, but 0 is an integer and is refused by the
      // minimum of 1 below.
      if (!TryStrToInt64(Typed, V.I) || V.I < I32Min || V.I > I32Max) {
        if (R.Rule == ruSilentNonInteger) return false;
        Ok = false;
      }
      Ok = Ok && V.I >= R.Min && V.I <= R.Max;
      break;
    case hkAddress: {
      uint32_t A = 0;
      // This rule cannot fail, while other address rows refuse text that does not parse.
      if (R.Rule == ruAnyAddress) A = StrToIPv4(Typed);
      else Ok = TryStrToIPv4(Typed, A);
      V.I = A;
      break;
    }
    case hkReal: Ok = TryStrToFloatAnyForm(Typed, V.D); break;
    case hkText:
      V.S = Typed;
      if (R.Rule == ruNotEmpty) Ok = !Typed.empty();
      if (R.Rule == ruConnString) {
        try {
          // FValues still holds the stored string with its real passwords, which replace the
          // masks; V.S already holds the typed text.
          V.S = UnmaskedConnString(Typed, FValues[Row].S);
        } catch (const EConnectionStringError&) {
          Ok = false;
        }
      }
      if (R.Rule == ruPeerList) {
        // A mistyped peer would otherwise become the broadcast address.
        std::vector<std::string> Items = PeerItems(Typed);
        uint32_t Ignored = 0;
        // One bad item refuses the whole list. An empty text has no items and passes, which is how
        // the list is cleared.
        Ok = std::all_of(Items.begin(), Items.end(), [&](const std::string& S) { return TryStrToIPv4(S, Ignored); });
      }
      break;
  }
  // A value the settings store would replace by its default at the next start is refused now.
  if (Ok && R.Target == tgKey) {
    // Rows with other targets have no settings key to ask, so the checks above are all they get.
    const TSettingKey& K = KeyOf(R);
    Ok = IsValidValue(K, V);
  }
  if (!Ok) throw EConvertError(Format("Unacceptable value entered: %s", Text));
  FValues[Row] = V;
  return true;
}

// Compares the field that the row's kind uses. For the connection string this is the stored text
// and not the masked one.
bool THiddenOptions::IsDefault(int Row) const {
  const TSettingValue D = DefaultOf(RowAt(Row));
  const TSettingValue& V = FValues[Row];
  switch (RowAt(Row).Kind) {
    case hkReal: return V.D == D.D;
    case hkText: return V.S == D.S;
    default: return V.I == D.I;
  }
}

// Overwrites every row, so edits not yet saved are lost. The database location comes from the
// caller instead of from a setting.
void THiddenOptions::LoadFromSettings(const std::string& DBLocationInForce) {
  for (int Row = 0; Row < RowCount; ++Row) {
    const TRow& R = RowAt(Row);
    TSettingValue& V = FValues[Row];
    switch (R.Target) {
      case tgKey: V = GetVariable(KeyOf(R)); break;
      case tgSlidingWindow: V.I = QuotaSetup.SlidingWindowHours; break;
      case tgConnMonTimeOut: V.I = ConnMonHosts.TimeOut.load(); break;
      case tgConnMonRetries: V.I = ConnMonHosts.Retries.load(); break;
      case tgDBLocation: V.S = DBLocationInForce; break;
      case tgSyncPeers: {
        std::lock_guard G(SyncWithHosts.Lock);
        V.S.clear();
        // Joined with a comma and a blank, a form PeerItems can split again, so loading and then
        // saving keeps the addresses.
        for (const TSyncWithHost& H : SyncWithHosts.Items) V.S += (V.S.empty() ? "" : ", ") + IPv4ToStr(H.Address);
        break;
      }
    }
  }
}

// Writes back every key row, changed or not, so a setting changed elsewhere since the load is
// overwritten. Load first: a new object holds defaults, and saving those would also empty the peer
// list. The SNMP settings are applied after the loop, once the router rows have been stored.
void THiddenOptions::SaveToSettings() const {
  for (int Row = 0; Row < RowCount; ++Row) {
    const TRow& R = RowAt(Row);
    const TSettingValue& V = FValues[Row];
    switch (R.Target) {
      case tgKey: SetVariable(KeyOf(R), V); break;
      case tgSlidingWindow: QuotaSetup.SlidingWindowHours = static_cast<int32_t>(V.I); break;
      // Typed values are at least 1 by the row's minimum, so the unsigned cast keeps them.
      case tgConnMonTimeOut: ConnMonHosts.TimeOut = static_cast<uint32_t>(V.I); break;
      case tgConnMonRetries: ConnMonHosts.Retries = static_cast<uint32_t>(V.I); break;
      case tgDBLocation: break;  // moved by the command, never copied
      case tgSyncPeers: {
        // Held while the list is emptied and refilled, so that no other holder of the lock sees it
        // half built.
        std::lock_guard G(SyncWithHosts.Lock);
        // The old peers are kept aside because the row's text carries addresses only, not names.
        // The clear that follows gives the moved-from vector a definite empty state.
        std::vector<TSyncWithHost> Old = std::move(SyncWithHosts.Items);
        SyncWithHosts.Items.clear();
        for (const std::string& Item : PeerItems(V.S)) {
          const uint32_t Address = StrToIPv4(Item);
          const auto Same = [&](const TSyncWithHost& H) { return H.Address == Address; };
          // An address entered twice is kept once, at its first place: a, b, a becomes a, b.
          if (std::any_of(SyncWithHosts.Items.begin(), SyncWithHosts.Items.end(), Same)) continue;
          // A peer that stays keeps the name it was given in the settings file.
          const auto Was = std::find_if(Old.begin(), Old.end(), Same);
          // A newly entered peer starts with an empty name.
          SyncWithHosts.Items.push_back({Address, Was != Old.end() ? Was->Name : std::string()});
        }
        break;
      }
    }
  }
  // The router's credentials are read from their own object.
  ApplySNMPSettings();
}
