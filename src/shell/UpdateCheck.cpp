#include "shell/UpdateCheck.h"

#include <cmath>

#include "common/Language.h"
#include "common/Url.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/ProgramEntry.h"

std::unique_ptr<TUpdateCheck> UpdateChecker;

namespace {

constexpr const char* Section = "AutoUpdate";

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// The start of Text, at most Count bytes, not cut inside a UTF-8 sequence.
std::string Head(const std::string& Text, size_t Count) {
  // Past this return Text[Count] exists and is the first byte to be cut off. While it is a UTF-8
  // continuation byte the cut moves back, so a character across the limit is dropped whole: with
  // Count 16 and a three-byte character at bytes 15 to 17, 15 bytes remain.
  if (Text.size() <= Count) return Text;
  while (Count > 0 && (static_cast<unsigned char>(Text[Count]) & 0xC0) == 0x80) --Count;
  return Text.substr(0, Count);
}

// Hides the wait window on every way out, before any message box.
class TWaitShown {
public:
  TWaitShown(IUpdateCheckHost& Host, const std::string& Text) : FHost(Host) { FHost.ShowWait(Text); }
  ~TWaitShown() { Hide(); }
  void Hide() {
    if (FShown) {
      // Cleared before the call, so the destructor does nothing after an explicit Hide.
      FShown = false;
      FHost.HideWait();
    }
  }

private:
  IUpdateCheckHost& FHost;
  bool FShown = true;
};

}  // namespace

std::string VersionTextOf(const TProgramVersion& V) {
  return std::to_string(V.Major) + "." + std::to_string(V.Minor) + "." + std::to_string(V.Release);
}

std::string LocalVersionText(const TProgramVersion& V) {
  // 6.2.0 gives "6.2" and 6.2.1 gives "6.2.1". CheckNow compares texts, so the version file must
  // use the same short form.
  if (V.Release == 0) return std::to_string(V.Major) + "." + std::to_string(V.Minor);
  return VersionTextOf(V);
}

bool IsAutoCheckDue(TDateTime Now, int32_t LastCheck) {
  // Part days are dropped before comparing: with LastCheck 100, a Now of 107.9 gives 7 and is not
  // due, while 108.0 gives 8 and is.
  return std::floor(std::fabs(Now - LastCheck)) > 7;
}

TUpdateCheck::TUpdateCheck(std::string VersionFileURL, std::string InfoPageURL)
    : FLastCheck(Today()), FVersionFileURL(std::move(VersionFileURL)), FInfoPageURL(std::move(InfoPageURL)) {}

void TUpdateCheck::ReadOptions(TCustomIniFile& Store) {
  FPromptUser = Store.ReadBool(Section, "QueryForAutoCheck", true);
  FAutoCheck = Store.ReadBool(Section, "AutoCheckEnabled", false);
  // With no stored date today counts as the last check, as in the constructor, so a new
  // installation waits the full interval before its first automatic check.
  FLastCheck = static_cast<int32_t>(Store.ReadInteger(Section, "LastAutoCheckDate", Today()));
}

void TUpdateCheck::SaveOptions(TCustomIniFile& Store) const {
  Store.WriteBool(Section, "QueryForAutoCheck", FPromptUser);
  Store.WriteBool(Section, "AutoCheckEnabled", FAutoCheck);
  Store.WriteInteger(Section, "LastAutoCheckDate", FLastCheck);
}

std::string TUpdateCheck::VersionFileAddress() const {
  // Resolved at each call, so a changed server setting applies to the next check.
  return ResolveUrlReference(UpdateServerURL, FVersionFileURL);
}

std::string TUpdateCheck::InfoPageAddress() const {
  return ResolveUrlReference(UpdateServerURL, FInfoPageURL);
}

std::string TUpdateCheck::ParseRemoteVersion(const std::string& Body) const {
  if (Body.empty()) throw ECannotReadRemote(FLangErrorCommServerReturnedNoData);
  const auto Unrecognized = [&] {
    return ECannotReadRemote(FLangErrorCommServerReturnedUnrecognized + ": " + Head(Body, 16));
  };
  // Blanks around the text are line ends and padding; inside it they part numbers like dots.
  size_t Begin = 0, End = Body.size();
  while (Begin < End && IsBlank(Body[Begin])) ++Begin;
  while (End > Begin && IsBlank(Body[End - 1])) --End;
  // Nothing but blanks names no version: it must not read as a new one.
  if (Begin == End) throw Unrecognized();
  // Part collects the digits of one number and Version the finished ones: "6.2" followed by a line
  // break and "1" becomes "6.2.1". Digits are kept as written, so leading zeros stay.
  std::string Version, Part;
  for (size_t I = Begin; I <= End; ++I) {
    const bool Separator = I == End || Body[I] == '.' || IsBlank(Body[I]);
    if (!Separator) {
      if (Body[I] < '0' || Body[I] > '9') throw Unrecognized();
      Part += Body[I];
      continue;
    }
    // Reading I + 1 stays inside the text, because the trimming left a non-blank byte at End - 1.
    if (I < End && IsBlank(Body[I]) && IsBlank(Body[I + 1])) continue;  // a run of blanks parts once
    // A separator with no digits before it is an error: ".6", "6..2", "6." and also "6 .2", where
    // the blank has already closed the 6.
    if (Part.empty()) throw Unrecognized();
    Version += (Version.empty() ? "" : ".") + Part;
    Part.clear();
  }
  return Version;
}

std::string TUpdateCheck::RemoteVersionOf(const TVersionFile& File) const {
  // An error page is not a version file, whatever its body holds.
  if (File.Status != 200)
    throw ECannotReadRemote(FLangErrorCommServerReturnedUnrecognized + ": HTTP " + std::to_string(File.Status));
  return ParseRemoteVersion(File.Body);
}

bool TUpdateCheck::CheckNow(IUpdateCheckHost& Host, bool Silent) {
  // The wait window lets posted messages run: a second check then would nest inside this one.
  if (FRunning) return false;
  FRunning = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } Done{FRunning};
  bool Result = false;
  try {
    TProgramVersion Version;
    try {
      Version = Host.ReadProgramVersion();
    } catch (const ECannotReadLocal&) {
      throw;
    } catch (const std::exception& E) {
      throw ECannotReadLocal(E.what());
    }
    const std::string Local = LocalVersionText(Version);
    TWaitShown Wait(Host, FLangCheckingIsInProgress + " ...");
    const std::string Remote = RemoteVersionOf(Host.ReadVersionFile(VersionFileAddress()));
    Result = true;
    Wait.Hide();
    if (Local != Remote)
      Host.ShowUpdateFound(Local, Remote, InfoPageAddress());
    else if (!Silent)
      Host.ShowMessage(FLangCurrentVersionInstalled, mtInformation);
  } catch (const ECannotReadLocal& E) {
    if (!Silent) Host.ShowMessage(FLangErrorCannotReadLocalVersion + ": " + E.Message(), mtError);
  } catch (const ECannotReadRemote& E) {
    if (!Silent) Host.ShowMessage(FLangErrorCannotReadRemoteVersion + ": " + E.Message(), mtError);
  } catch (const EAbort&) {
  } catch (const std::exception& E) {
    Host.ShowMessage(FLangErrorUnexpectedException + ": " + E.what(), mtError);
  }
  return Result;
}

void TUpdateCheck::CheckAuto(IUpdateCheckHost& Host) {
  // The date moves only after a check that succeeded; after a failure it stays, and the next call
  // tries again.
  if (FAutoCheck && IsAutoCheckDue(Now(), FLastCheck) && CheckNow(Host, true)) FLastCheck = Today();
}

// The checker holds copies of the texts, so after a change of language it keeps the old ones until
// this runs again.
void TranslateUpdateTexts(TUpdateCheck& C) {
  C.FLangAutoCheckPermissionRequest = Translate("Would you like to check for new versions of %s automatically?");
  C.FLangCheckingIsInProgress = Translate("Checking for Update");
  C.FLangUpdateFoundTitle = Translate("Update Found");
  C.FLangUpdateFoundBody = Translate("New version of %s is available!");
  C.FLangUpdateFoundLocalVersion = Translate("Your version");
  C.FLangUpdateFoundRemoteVersion = Translate("New version");
  C.FLangUpdateFoundDownloadButton = Translate("&Download Now");
  C.FLangCurrentVersionInstalled =
      Translate("No new version is available at this time. You are using the latest version.");
  C.FLangErrorCannotReadRemoteVersion = Translate("Unable to read remote version information");
  C.FLangErrorCannotReadLocalVersion = Translate("Unable to read local version information");
  C.FLangErrorUnexpectedException = Translate("Unexpected exception occurred");
  C.FLangErrorCommNoProxySpecified = Translate("No proxy user name and password specified");
  C.FLangErrorCommServerReturnedUnrecognized = Translate("The server has returned an unrecognized answer");
  C.FLangErrorCommServerReturnedNoData = Translate("The server has returned no data");
}

void CreateUpdateChecker(const std::string& Version) {
  // Only the first call has an effect; a later one keeps the existing checker and its options,
  // whatever version it passes.
  if (!UpdateChecker)
    UpdateChecker = std::make_unique<TUpdateCheck>("/products/trafnix/version.txt?" + Version,
                                                   "/products/trafnix/?from=auto");
}

void RegisterAutoUpdateSettings() {
  CreateUpdateChecker(VersionText);
  // The checker may be gone (at the end, or freed by a test) while the handler stays.
  SetSectionHandler(Section, {[](TCustomIniFile& S) {
                                if (UpdateChecker) UpdateChecker->ReadOptions(S);
                              },
                              [](TCustomIniFile& S) {
                                if (UpdateChecker) UpdateChecker->SaveOptions(S);
                              }});
}
