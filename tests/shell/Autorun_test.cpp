#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "common/Exceptions.h"
#include "shell/Autorun.h"

namespace {

// A Run key in memory; Writable false stands for a key that only administrators may write.
class TFakeKey : public IAutorunKey {
public:
  bool ValueExists() override { return Value.has_value(); }
  void WriteValue(const std::string& Data) override {
    if (!Writable) throw EOSError(5, "Access is denied");
    Value = Data;
  }
  void DeleteValue() override {
    if (!Writable) throw EOSError(5, "Access is denied");
    if (!Value) throw EOSError(2, "The system cannot find the file specified");
    Value.reset();
  }
  bool Writable = true;
  std::optional<std::string> Value;
};

// Records what reg.exe would have been started with; Result 5 is the shell's "access denied", as
// when the user declines the elevation.
class TFakeElevation : public IRegElevation {
public:
  uint32_t RunRegElevated(const std::string& Parameters) override {
    Runs.push_back(Parameters);
    return Result;
  }
  uint32_t Result = 42;
  std::vector<std::string> Runs;
};

struct TWorld {
  TFakeKey Key;
  TFakeElevation Elevation;
  std::vector<std::string> Errors;
  TAutorun Autorun{Key, Elevation, "C:\\Program Files\\Trafnix\\trafnix.exe",
                   [this](const std::string& Text) { Errors.push_back(Text); }};
};

const std::string Data = "\"C:\\Program Files\\Trafnix\\trafnix.exe\" /auto";
const std::string RegAdd =
    "ADD HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v Trafnix /t REG_SZ /d "
    "\"\\\"C:\\Program Files\\Trafnix\\trafnix.exe\\\" /auto\"";
const std::string RegDelete = "DELETE HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v Trafnix /f";

}  // namespace

// The path is quoted, so its blanks never run into the switch.
TEST(Autorun, ValueDataQuotesThePath) {
  EXPECT_EQ(AutorunValueData("C:\\Program Files\\Trafnix\\trafnix.exe"), Data);
  EXPECT_EQ(AutorunValueData("C:\\a\"b.exe"), "\"C:\\a\"\"b.exe\" /auto");
  EXPECT_EQ(AutorunRegParameters(true, Data), RegAdd);
  EXPECT_EQ(AutorunRegParameters(false, Data), RegDelete);
}

// reg.exe reads its arguments by the usual command-line rules; each text must read back whole.
TEST(Autorun, CommandLineArgumentsReadBackExactly) {
  const std::pair<const char*, const char*> Cases[] = {
      {"a b", "\"a b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},        // a trailing backslash would escape the closing quote
      {"x\\\"y", "\"x\\\\\\\"y\""},            // backslashes before a quote are doubled
      {"C:\\a\\b", "\"C:\\a\\b\""},            // others stay single
      {"", "\"\""},
  };
  for (const auto& [Text, Quoted] : Cases) EXPECT_EQ(QuoteCommandLineArgument(Text), Quoted) << Text;
}

TEST(Autorun, WritableKeyIsChangedDirectly) {
  TWorld W;
  EXPECT_FALSE(W.Autorun.IsAutorunEnabled());
  W.Autorun.SetAutorun(true);
  EXPECT_EQ(W.Key.Value, Data);
  EXPECT_TRUE(W.Autorun.IsAutorunEnabled());
  W.Autorun.SetAutorun(false);
  EXPECT_FALSE(W.Autorun.IsAutorunEnabled());
  EXPECT_TRUE(W.Elevation.Runs.empty());
  EXPECT_TRUE(W.Errors.empty());
}

// A key the user may not write asks once for elevation; only a reg.exe that cannot start (the
// user declined) is reported.
TEST(Autorun, ProtectedKeyFallsBackToElevatedReg) {
  TWorld W;
  W.Key.Writable = false;
  W.Autorun.SetAutorun(true);
  EXPECT_EQ(W.Elevation.Runs, std::vector<std::string>{RegAdd});
  EXPECT_TRUE(W.Errors.empty());

  W.Elevation.Result = 5;
  W.Autorun.SetAutorun(false);
  EXPECT_EQ(W.Elevation.Runs.back(), RegDelete);
  EXPECT_EQ(W.Errors, std::vector<std::string>{"Setting automatic startup failed"});
}

TEST(Autorun, DisablingAGoneValueRunsTheForcedDelete) {
  TWorld W;
  W.Autorun.SetAutorun(false);
  EXPECT_EQ(W.Elevation.Runs, std::vector<std::string>{RegDelete});
  EXPECT_TRUE(W.Errors.empty());
}

TEST(Autorun, FailuresOutsideTheProgramsExceptionsPass) {
  class TBrokenKey : public TFakeKey {
    void WriteValue(const std::string&) override { throw std::bad_alloc(); }
  } Key;
  TFakeElevation Elevation;
  TAutorun A(Key, Elevation, "p.exe", nullptr);
  EXPECT_THROW(A.SetAutorun(true), std::bad_alloc);
  EXPECT_TRUE(Elevation.Runs.empty());
}
