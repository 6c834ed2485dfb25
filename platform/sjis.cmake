# The Shift-JIS (code page 932) codec. Its tables are generated at build time
# from the C library's iconv CP932 converter by a small host program, so the
# codec itself needs nothing at run time and nothing is downloaded.
add_executable(sjis_tablegen sjis_tablegen.cpp)
set_target_properties(sjis_tablegen PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)

set(SJIS_TABLES ${CMAKE_CURRENT_BINARY_DIR}/sjis_tables.inc)
add_custom_command(
  OUTPUT ${SJIS_TABLES}
  COMMAND sjis_tablegen ${SJIS_TABLES}
  DEPENDS sjis_tablegen
  COMMENT "Generating the CP932 tables"
  VERBATIM)

add_library(sjis STATIC sjis.h sjis.cpp ${SJIS_TABLES})
target_include_directories(sjis PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(sjis PUBLIC Qt6::Core)
