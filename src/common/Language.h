#pragma once
// Translation of the program's English texts into the user's language. The English text is the key
// and the fallback; keys compare without regard to letter case.
//
// The table is published as an immutable snapshot: worker threads translate while the GUI thread
// switches the language, and a reader always sees one whole language, never a half-built one.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/Format.h"

class TLanguage {
public:
  // The languages of the embedded translation file, none selected.
  TLanguage();
  // The languages of FileText, in the translation file's format.
  explicit TLanguage(std::string_view FileText);
  ~TLanguage();
  TLanguage(const TLanguage&) = delete;
  TLanguage& operator=(const TLanguage&) = delete;

  // Text in the current language; Text itself when there is none, or no entry for it. A translation
  // whose placeholders differ from its key's is not used, so formatting it stays safe.
  std::string Translate(std::string_view Text) const;
  bool IsEnglish() const;
  std::string LanguageName() const;
  // Set when a file from disk replaced the embedded languages.
  bool LoadedFromFile() const;
  // The section names in file order.
  std::vector<std::string> GetLanguageList() const;
  // Raises "No such language: %s" for an unknown name and keeps the current language.
  void SetLanguage(std::string_view Name);
  // Replaces the languages with the file's one language and selects it. A file that cannot be read,
  // or does not hold exactly one section, raises and changes nothing.
  void LoadFromFile(const std::string& FileName);

  // The languages and the choice as they are now, and putting them back (after a file of a test's own).
  struct TState;
  std::shared_ptr<const TState> Saved() const { return State(); }
  void Restore(std::shared_ptr<const TState> Saved);

private:
  std::shared_ptr<const TState> State() const { return FState.load(std::memory_order_acquire); }
  void Publish(std::shared_ptr<const TState> S) { FState.store(std::move(S), std::memory_order_release); }

  std::atomic<std::shared_ptr<const TState>> FState;
  std::mutex FWriteLock;  // serialises the writers; readers never wait for it
};

// The process's table, made from the embedded file at first use.
TLanguage& Language();

std::string Translate(std::string_view English);

// The translated text formatted with Args (see common/Format.h).
template <class... A>
std::string TranslateFormat(std::string_view English, const A&... Args) {
  return Format(Translate(English), Args...);
}

// Marks an English text that is translated later, through a variable, so the key list finds it.
constexpr std::string_view TranslatableText(std::string_view English) { return English; }

// The bytes of the translation file built into the program (UTF-8).
std::string_view EmbeddedLanguageFile();
