#pragma once
// A shared library opened at run time by file name (a DLL on Windows, a shared object on the host),
// for the optional libraries the program uses when they are installed.
#include <string>

class TDynamicLibrary {
public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary();
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // False when the library is not found or does not load; an open library is closed first. On
  // Windows FileName is looked for in the program's folder and then in the system folder only,
  // never in the current one; elsewhere the system's library path applies.
  bool Open(const std::string& FileName);
  void Close() noexcept;
  bool Loaded() const noexcept { return FHandle != nullptr; }
  // The address of an exported name, or nullptr.
  void* Symbol(const char* Name) const;

  // Symbol cast to the pointer type of Function; false (and Function empty) when missing.
  template <typename F>
  bool Bind(const char* Name, F& Function) const {
    Function = reinterpret_cast<F>(Symbol(Name));
    return Function != nullptr;
  }

private:
  void* FHandle = nullptr;
};
