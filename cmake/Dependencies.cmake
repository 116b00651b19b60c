# Third-party code, installed on the machine and built here; nothing of it is copied into the tree.

# --- SQLite, from the cached amalgamation; every lane compiles the same file with these options.
if(NOT TRAFNIX_SQLITE_DIR)
  execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/sqlite-amalgamation.sh
    OUTPUT_VARIABLE _sqlite_dir OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _sqlite_rc)
  if(NOT _sqlite_rc EQUAL 0)
    message(FATAL_ERROR "Could not make the SQLite amalgamation (scripts/sqlite-amalgamation.sh)")
  endif()
  set(TRAFNIX_SQLITE_DIR ${_sqlite_dir} CACHE PATH "Folder of sqlite3.c and sqlite3.h")
endif()
# The version all three lanes must report (a test checks it at run time).
set(TRAFNIX_SQLITE_VERSION 3.40.1)
add_library(sqlite3 STATIC ${TRAFNIX_SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3 SYSTEM PUBLIC ${TRAFNIX_SQLITE_DIR})
target_compile_definitions(sqlite3 PUBLIC
  SQLITE_THREADSAFE=1            # the usage database is shared by the GUI and worker threads
  SQLITE_DQS=0                   # double-quoted strings are identifiers, never literals
  SQLITE_OMIT_LOAD_EXTENSION     # no code is loaded from files the user picks
  SQLITE_DEFAULT_FOREIGN_KEYS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_DEFAULT_WAL_SYNCHRONOUS=1
  SQLITE_LIKE_DOESNT_MATCH_BLOBS
  SQLITE_ENABLE_DBSTAT_VTAB
  SQLITE_USE_URI=0)
target_compile_definitions(sqlite3 INTERFACE TRAFNIX_SQLITE_VERSION="${TRAFNIX_SQLITE_VERSION}")
target_compile_options(sqlite3 PRIVATE -O2 -w)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(sqlite3 PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
endif()

# --- GoogleTest, from the sources of Debian's googletest package.
set(TRAFNIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TRAFNIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# --- libgcrypt: the host's shared library, the static mingw-w64 builds for Windows.
add_library(gcrypt INTERFACE)
if(WIN32)
  find_library(GCRYPT_STATIC NAMES libgcrypt.a REQUIRED)
  find_library(GPGERROR_STATIC NAMES libgpg-error.a REQUIRED)
  find_path(GCRYPT_INCLUDE gcrypt.h REQUIRED)
  target_include_directories(gcrypt SYSTEM INTERFACE ${GCRYPT_INCLUDE})
  target_link_libraries(gcrypt INTERFACE ${GCRYPT_STATIC} ${GPGERROR_STATIC} ws2_32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBGCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
  target_link_libraries(gcrypt INTERFACE PkgConfig::LIBGCRYPT)
endif()
