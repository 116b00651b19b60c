#pragma once
// The working copy of the hidden options: forty-eight settings that the settings window does not
// show, edited as name/value rows. Values are checked as they are typed; the settings themselves
// change only when the copy is saved back.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SettingsKeys.h"

enum THiddenKind : uint8_t {
  hkBool,     // "True" / "False"
  hkInt,      // a signed 32-bit integer
  hkAddress,  // an IPv4 address in dotted form
  hkText,     // stored trimmed
  hkReal,     // a real in the user's number format
};

// Row indexes the command and the tests name.
enum : int { hrSyncWithHosts = 3, hrDBLocation = 12, hrRouterConnString = 27, hrMeanSamples = 31 };

class THiddenOptions {
public:
  static constexpr int RowCount = 48;
  // Every row at its default.
  THiddenOptions();

  static const char* Name(int Row);
  static THiddenKind Kind(int Row);
  // The text the grid shows; the passwords of the SNMPv3 connection string are masked.
  std::string ValueText(int Row) const;
  // Takes a typed value into the row. False when the text is ignored without a word (a text that is
  // no integer in the mean-samples and font-size rows); raises EConvertError "Unacceptable value
  // entered: <text>" when the row refuses it, keeping the value it had.
  bool SetValueText(int Row, const std::string& Text);
  // Shown in normal weight; a changed row is emphasised.
  bool IsDefault(int Row) const;

  // Copies the settings in, with DBLocationInForce as the database location row.
  void LoadFromSettings(const std::string& DBLocationInForce);
  // Copies every row but the database location back, in row order.
  void SaveToSettings() const;
  const std::string& DBLocation() const { return FValues[hrDBLocation].S; }

private:
  std::vector<TSettingValue> FValues;
};

// The mask shown for each password of the connection string.
inline constexpr const char* HiddenPasswordMask = "********";
