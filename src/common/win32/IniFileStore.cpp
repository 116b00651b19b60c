// The settings INI file through the private-profile functions.
#include "common/IniFileStore.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"

namespace {

// The functions store UTF-16 only in a file that starts with its byte-order mark; without one they
// write the ANSI code page and lose every character outside it.
void EnsureUnicodeFile(const std::wstring& FileName) {
  // A file that has content is left alone, whatever its encoding, so an existing ANSI file stays
  // ANSI.
  WIN32_FILE_ATTRIBUTE_DATA A;
  if (GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &A) &&
      (A.nFileSizeLow != 0 || A.nFileSizeHigh != 0))
    return;
  // OPEN_ALWAYS creates a missing file but does not empty an existing one.
  HANDLE H = CreateFileW(FileName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) return;  // the write that follows reports the failure
  LARGE_INTEGER Size{};
  // The size is checked again through the exclusive handle, as another process may have filled the
  // file since the first look.
  if (GetFileSizeEx(H, &Size) && Size.QuadPart == 0) {
    static const unsigned char Bom[] = {0xFF, 0xFE};
    DWORD Written;
    WriteFile(H, Bom, sizeof Bom, &Written, nullptr);
  }
  CloseHandle(H);
}

// A double-null-terminated list from a private-profile call that fills Buffer; grows until it fits.
template <class F>
TStrings ReadNullList(F Call) {
  std::vector<wchar_t> Buf(4096);
  for (;;) {
    const DWORD N = Call(Buf.data(), static_cast<DWORD>(Buf.size()));
    // A cut list is reported as the buffer size less 2. With 4096 characters that is 4094, and
    // 4094 + 2 is not below 4096, so the buffer grows to 16384. The growth stops at 2^26
    // characters, where the list is taken as it is.
    if (N + 2 < Buf.size() || Buf.size() > (1u << 24)) {
      TStrings R;
      // Entries lie one after another, each with its own null; an empty one or the end of the N
      // characters stops the walk.
      for (const wchar_t* P = Buf.data(); P < Buf.data() + N && *P; P += wcslen(P) + 1) R.push_back(FromWide(P));
      return R;
    }
    Buf.resize(Buf.size() * 4);
  }
}

// Names as the functions compare them: without regard to case.
std::string Folded(const std::string& Name) {
  std::wstring W = ToWide(Name);
  if (!W.empty()) CharUpperBuffW(W.data(), static_cast<DWORD>(W.size()));
  return FromWide(W);
}

std::string TrimmedName(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && (S[B] == ' ' || S[B] == '\t')) ++B;
  while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t')) --E;
  return S.substr(B, E - B);
}

// A value stored as it stands (no quotes added, no blanks trimmed away), so that it compares as it
// reads back whether a section's lines come with their quotes or without.
bool StoredAsItStands(const std::string& Value) { return ProtectIniValue(Value) == Value && UnquoteIniValue(Value) == Value; }

// The file's last write time and size; false when it cannot be read (no file yet).
bool FileStamp(const std::wstring& FileName, uint64_t& Time, uint64_t& Size) {
  WIN32_FILE_ATTRIBUTE_DATA A;
  if (!GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &A)) return false;
  Time = uint64_t(A.ftLastWriteTime.dwHighDateTime) << 32 | A.ftLastWriteTime.dwLowDateTime;
  Size = uint64_t(A.nFileSizeHigh) << 32 | A.nFileSizeLow;
  return true;
}

}  // namespace

// A directory gives false, and so does a path whose attributes cannot be read.
bool FileExists(const std::string& Path) {
  const DWORD A = GetFileAttributesW(ToWide(Path).c_str());
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

// The file is not touched here. Give a full path: the private-profile functions look for a bare
// name in the Windows directory.
TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::~TIniFile() {
  // Write what is gathered and flush the system's cache of the file; nothing to report from a
  // destructor.
  try {
    WritePending();
  } catch (...) {
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ToWide(FFileName).c_str());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
  WritePending();
  wchar_t Buf[MaxIniValueLength + 1];
  const DWORD N = GetPrivateProfileStringW(ToWide(Section).c_str(), ToWide(Ident).c_str(),
                                           ToWide(Default).c_str(), Buf, MaxIniValueLength + 1,
                                           ToWide(FFileName).c_str());
  return FromWide(std::wstring_view(Buf, N));
}

bool TIniFile::CheckStamp() {
  // Another writer in the same tick of the file clock with a file of the same size goes unseen; the
  // save of one process is done long before that matters.
  uint64_t Time = 0, Size = 0;
  const bool Exists = FileStamp(ToWide(FFileName), Time, Size);
  if (!Exists || Time != FKnownTime || Size != FKnownSize) {
    FKnown.clear();
    FSections.clear();
    FSectionsRead = false;
    FKnownTime = Time;
    FKnownSize = Size;
  }
  return Exists;
}

bool TIniFile::SectionInFile(const std::string& Section) {
  if (!CheckStamp()) return false;
  if (!FSectionsRead) {
    const std::wstring File = ToWide(FFileName);
    FSections.clear();
    for (const std::string& Name : ReadNullList([&](wchar_t* B, DWORD N) {
           return GetPrivateProfileSectionNamesW(B, N, File.c_str());
         }))
      FSections.insert(Folded(TrimmedName(Name)));
    FSectionsRead = true;
  }
  return FSections.count(Folded(TrimmedName(Section))) != 0;
}

void TIniFile::WritePending() {
  if (FPending.empty()) return;
  std::vector<TPendingSection> Pending;
  Pending.swap(FPending);
  const std::wstring File = ToWide(FFileName);
  for (const TPendingSection& P : Pending) {
    const std::wstring Section = ToWide(P.Name);
    bool Done = true;
    if (SectionInFile(P.Name)) {
      // Made by another writer meanwhile: one call would replace its keys.
      for (const auto& [Key, Text] : P.Lines)
        Done = Done && WritePrivateProfileStringW(Section.c_str(), ToWide(Key).c_str(), ToWide(Text).c_str(), File.c_str());
    } else {
      std::wstring Lines;
      for (const auto& [Key, Text] : P.Lines) {
        Lines += ToWide(Key + "=" + Text);
        Lines += L'\0';
      }
      EnsureUnicodeFile(File);
      Done = WritePrivateProfileSectionW(Section.c_str(), Lines.c_str(), File.c_str());
    }
    FKnown.erase(P.Upper);
    if (!Done || !FileStamp(File, FKnownTime, FKnownSize)) {
      FKnown.clear();
      FSectionsRead = false;
    } else if (FSectionsRead) {
      FSections.insert(P.Upper);
    }
    if (!Done) throw Exception("Unable to write to " + FFileName);
  }
}

bool TIniFile::Unchanged(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (!StoredAsItStands(Value)) return false;
  const std::string S = Folded(Section);
  auto Known = FKnown.find(S);
  if (Known == FKnown.end()) {
    Known = FKnown.emplace(S, std::map<std::string, std::string>()).first;
    const std::wstring WS = ToWide(Section), File = ToWide(FFileName);
    for (const std::string& Line : ReadNullList([&](wchar_t* B, DWORD N) {
           return GetPrivateProfileSectionW(WS.c_str(), B, N, File.c_str());
         })) {
      const size_t Eq = Line.find('=');
      // The first of two equal names is the one read and written.
      if (Eq != std::string::npos) Known->second.emplace(Folded(TrimmedName(Line.substr(0, Eq))), Line.substr(Eq + 1));
    }
  }
  const auto It = Known->second.find(Folded(Ident));
  return It != Known->second.end() && It->second == Value;
}

void TIniFile::Remember(const std::string& Section, const std::string* Ident, const std::string* Value) {
  const auto Known = FKnown.find(Folded(Section));
  if (Known != FKnown.end()) {
    if (!Ident) FKnown.erase(Known);
    else if (!Value) Known->second.erase(Folded(*Ident));
    // A value the reader would change is not one to compare with.
    else if (StoredAsItStands(*Value)) Known->second[Folded(*Ident)] = *Value;
    else Known->second.erase(Folded(*Ident));
  }
  // An erased section is read again from the file's list rather than guessed.
  if (!Ident) FSectionsRead = false;
  if (!FileStamp(ToWide(FFileName), FKnownTime, FKnownSize)) {
    FKnown.clear();
    FSectionsRead = false;
  }
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  const std::string Upper = Folded(TrimmedName(Section));
  auto P = std::find_if(FPending.begin(), FPending.end(),
                        [&](const TPendingSection& S) { return S.Upper == Upper; });
  if (P == FPending.end() && !SectionInFile(Section))
    P = FPending.insert(FPending.end(), TPendingSection{Section, Upper, {}, {}});
  if (P != FPending.end()) {
    const auto [Line, New] = P->Index.emplace(Folded(TrimmedName(Ident)), P->Lines.size());
    if (New) P->Lines.emplace_back(Ident, ProtectIniValue(Value));
    else P->Lines[Line->second].second = ProtectIniValue(Value);
    return;
  }
  if (Unchanged(Section, Ident, Value)) return;
  const std::wstring File = ToWide(FFileName);
  EnsureUnicodeFile(File);
  if (!WritePrivateProfileStringW(ToWide(Section).c_str(), ToWide(Ident).c_str(),
                                  ToWide(ProtectIniValue(Value)).c_str(), File.c_str()))
    throw Exception("Unable to write to " + FFileName);
  Remember(Section, &Ident, &Value);
}

void TIniFile::ReadSection(const std::string& Section, TStrings& Strings) {
  WritePending();
  const std::wstring S = ToWide(Section), File = ToWide(FFileName);
  for (auto& K : ReadNullList([&](wchar_t* B, DWORD N) {
         return GetPrivateProfileStringW(S.c_str(), nullptr, L"", B, N, File.c_str());
       }))
    Strings.push_back(std::move(K));
}

void TIniFile::ReadSections(TStrings& Strings) {
  WritePending();
  const std::wstring File = ToWide(FFileName);
  for (auto& K : ReadNullList([&](wchar_t* B, DWORD N) { return GetPrivateProfileSectionNamesW(B, N, File.c_str()); }))
    Strings.push_back(std::move(K));
}

void TIniFile::ReadSectionValues(const std::string& Section, TStrings& Strings) {
  TStrings Keys;
  ReadSection(Section, Keys);
  // Values go through ReadString one by one, so quotes and length are treated as in a single read.
  for (const auto& K : Keys) Strings.push_back(K + "=" + ReadString(Section, K, ""));
}

void TIniFile::EraseSection(const std::string& Section) {
  WritePending();
  const bool Done = WritePrivateProfileStringW(ToWide(Section).c_str(), nullptr, nullptr, ToWide(FFileName).c_str());
  Remember(Section, nullptr, nullptr);
  if (!Done) throw Exception("Unable to write to " + FFileName);
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  WritePending();
  WritePrivateProfileStringW(ToWide(Section).c_str(), ToWide(Ident).c_str(), nullptr, ToWide(FFileName).c_str());
  Remember(Section, &Ident, nullptr);
}

void TIniFile::UpdateFile() {
  WritePending();
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ToWide(FFileName).c_str());
}
