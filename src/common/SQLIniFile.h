#pragma once
// A table of an SQLite database with the interface of an INI document (sections, keys, text values),
// so the settings load and save work the same on the table as on the INI file. One object is one
// batch: it takes the database lock and opens a transaction when created; UpdateFile commits it, and
// an object freed without UpdateFile rolls back, so a batch that failed half-way leaves the table as
// it was. Section and key names are compared byte-wise (case-sensitive). Use it on one thread, briefly:
// every other user of the database waits for the lock.
#include <string>

#include "common/IniFile.h"

class TSQLiteDB;

class TSQLIniFile : public TCustomIniFile {
public:
  // TableName is part of the statements' text, so it must be a plain identifier.
  TSQLIniFile(TSQLiteDB& Database, std::string TableName);
  ~TSQLIniFile() override;
  TSQLIniFile(const TSQLIniFile&) = delete;
  TSQLIniFile& operator=(const TSQLIniFile&) = delete;

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  // Bare values, without the key and equals sign an INI file gives.
  void ReadSectionValues(const std::string& Section, TStrings& Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;
  // Commits the batch; later calls do nothing.
  void UpdateFile() override;

private:
  void ReadColumn(const std::string& SQL, const std::string* Param, TStrings& Strings);
  void Finish() noexcept;
  TSQLiteDB& FDatabase;
  std::string FTableName;
  bool FInBatch = false;
  bool FRestoreSecureDelete = false;
};
