/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it when the
 * object goes.
 */
#pragma once
// A fresh folder for one test's files, removed with everything in it at the end of the test.
#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

class TTempFolder {
public:
  TTempFolder() {
    static std::atomic<int> Counter{0};
    // Null when no test is running, hence the fallback name.
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string("trafnix-") + (Info ? Info->name() : "test") + "-" +
                       std::to_string(std::random_device{}()) + "-" + std::to_string(Counter++);
    // Names of parameterised tests contain slashes, which would turn one folder into several
    // nested ones.
    for (auto& C : Name)
      if (C == '/') C = '_';
    FPath = std::filesystem::temp_directory_path() / Name;
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTempFolder() {
    std::error_code E;
    // Restores the owner's rights in case a test took them away. Errors go into E, since a
    // destructor must not throw.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, E);
    std::filesystem::remove_all(FPath, E);
  }
  const std::filesystem::path& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }

private:
  std::filesystem::path FPath;
};
