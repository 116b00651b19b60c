# Turns a file into a C++ source that holds its bytes, for the host lane, where there are no
# resources in the program file. Two ways in:
#   trafnix_embed_file(TARGET t SYMBOL Name FILE path)   adds the generated source to target t,
#       rebuilt whenever the file changes; it defines
#       extern const unsigned char Name[];  extern const std::size_t NameSize;
#   cmake -DIN=path -DOUT=path -DSYMBOL=Name -P EmbedFile.cmake   (what the build step runs)

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${IN}" _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _size "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
         "\\1\n" _bytes "${_bytes}")
  file(WRITE "${OUT}.tmp"
    "// Generated from ${IN}; do not edit.\n#include <cstddef>\n"
    "extern const unsigned char ${SYMBOL}[] = {\n${_bytes}0x00};\n"
    "extern const std::size_t ${SYMBOL}Size = ${_size};\n")
  file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.tmp")
  return()
endif()

set(_trafnix_embed_script ${CMAKE_CURRENT_LIST_FILE})

function(trafnix_embed_file)
  cmake_parse_arguments(A "" "TARGET;SYMBOL;FILE" "" ${ARGN})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${A_SYMBOL}.cpp)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${A_FILE} -DOUT=${_out} -DSYMBOL=${A_SYMBOL} -P ${_trafnix_embed_script}
    DEPENDS ${A_FILE} ${_trafnix_embed_script}
    COMMENT "Embedding ${A_FILE}" VERBATIM)
  target_sources(${A_TARGET} PRIVATE ${_out})
endfunction()
