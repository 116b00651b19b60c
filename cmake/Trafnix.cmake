# Project-wide flags and the two helpers every folder uses.
#
# Source layout of each folder under src/ and tests/:
#   *.cpp         portable, built in every lane
#   win32/*.cpp   Windows only
#   posix/*.cpp   host only
# so portable code that slips into <windows.h> fails the host build.

add_library(trafnix_flags INTERFACE)
target_compile_options(trafnix_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(trafnix_flags INTERFACE ${CMAKE_SOURCE_DIR}/src)
if(WIN32)
  target_compile_definitions(trafnix_flags INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX STRICT _WIN32_WINNT=0x0601 WINVER=0x0601)
  # One self-contained exe: no libstdc++, libgcc or winpthread DLL beside it.
  target_link_options(trafnix_flags INTERFACE -static -static-libgcc -static-libstdc++)
elseif(TRAFNIX_FUZZ)
  # Coverage for libFuzzer in every library; only the targets themselves link its main.
  target_compile_options(trafnix_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(trafnix_flags INTERFACE -fsanitize=address,undefined)
  if(TRAFNIX_FUZZ_COVERAGE)
    target_compile_options(trafnix_flags INTERFACE -fprofile-instr-generate -fcoverage-mapping)
    target_link_options(trafnix_flags INTERFACE -fprofile-instr-generate)
  endif()
elseif(TRAFNIX_SANITIZE)
  target_compile_options(trafnix_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(trafnix_flags INTERFACE -fsanitize=address,undefined)
endif()

function(_trafnix_sources out dir pattern)
  file(GLOB _portable CONFIGURE_DEPENDS ${dir}/${pattern})
  if(WIN32)
    file(GLOB _own CONFIGURE_DEPENDS ${dir}/win32/${pattern})
  else()
    file(GLOB _own CONFIGURE_DEPENDS ${dir}/posix/${pattern})
  endif()
  set(${out} ${_portable} ${_own} PARENT_SCOPE)
endfunction()

# trafnix_library(NAME [DEPS targets...] [WIN32_LIBS libs...])
# A static library trafnix_NAME of the current folder's sources.
function(trafnix_library name)
  cmake_parse_arguments(A "" "" "DEPS;WIN32_LIBS" ${ARGN})
  _trafnix_sources(_src ${CMAKE_CURRENT_SOURCE_DIR} "*.cpp")
  set(_t trafnix_${name})
  if(_src)
    add_library(${_t} STATIC ${_src})
    target_link_libraries(${_t} PUBLIC trafnix_flags ${A_DEPS})
    if(WIN32 AND A_WIN32_LIBS)
      target_link_libraries(${_t} PUBLIC ${A_WIN32_LIBS})
    endif()
  else()
    add_library(${_t} INTERFACE)
    target_link_libraries(${_t} INTERFACE trafnix_flags ${A_DEPS})
  endif()
endfunction()

# trafnix_resource_depends(files.rc...)
# The resource compiler's dependency scan sees only #include, not the data files a script names
# (manifest, icons, the translation file): make the scripts depend on everything in resources/.
function(trafnix_resource_depends)
  file(GLOB _data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  list(FILTER _data EXCLUDE REGEX "\\.rc$")
  set_source_files_properties(${ARGN} PROPERTIES OBJECT_DEPENDS "${_data}")
endfunction()

# trafnix_test_suite(NAME [DEPS targets...] [RESOURCES files.rc...])
# One test program NAME_tests of the current folder's sources, run by ctest (under Wine in the
# Windows lanes, through the cross-compiling emulator). RESOURCES are linked into the Windows
# builds of the test program, for code that reads the program's own resources.
function(trafnix_test_suite name)
  cmake_parse_arguments(A "" "" "DEPS;RESOURCES" ${ARGN})
  _trafnix_sources(_src ${CMAKE_CURRENT_SOURCE_DIR} "*.cpp")
  if(NOT _src)
    return()
  endif()
  if(WIN32 AND A_RESOURCES)
    trafnix_resource_depends(${A_RESOURCES})
    list(APPEND _src ${A_RESOURCES})
  endif()
  set(_t ${name}_tests)
  add_executable(${_t} ${_src})
  target_link_libraries(${_t} PRIVATE trafnix_flags ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${_t} PRIVATE TRAFNIX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${_t} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
