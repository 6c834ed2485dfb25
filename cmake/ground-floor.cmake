# The build without Qt: the plain libraries (the drafts among them) and
# bunzora-cli, and with BUILD_TESTING their portable tests. The Windows
# cross build is one (cmake/toolchain-mingw64.cmake). Included from the
# top-level CMakeLists.txt.
if(CMAKE_CROSSCOMPILING)
  # The Windows programs compile as cleanly as the Linux ones.
  add_compile_options(-Wall -Wextra $<$<BOOL:${BUNZORA_WERROR}>:-Werror>)

  # bunzora-cli's two header-only libraries (CLI11, nlohmann/json) serve any
  # target: their headers are copied from the build machine apart from the
  # rest of its /usr/include, which the cross compiler must not see.
  foreach(dir IN ITEMS CLI nlohmann)
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR "/usr/include/${dir} is missing: install libcli11-dev and nlohmann-json3-dev")
    endif()
    file(COPY /usr/include/${dir} DESTINATION ${PROJECT_BINARY_DIR}/header-only)
  endforeach()
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/header-only)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/header-only)
endif()

add_subdirectory(base)
add_subdirectory(readme)
add_subdirectory(settings)
add_subdirectory(core)
add_subdirectory(drafts)
add_subdirectory(codec)
add_subdirectory(cli)
# The windows' words for the core's refusals alone (platform/refusals.h).
add_subdirectory(platform)

if(BUILD_TESTING)
  enable_testing()
  if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/googletest/CMakeLists.txt)
    # No GoogleTest library for MinGW in Debian: build it from the sources
    # libgtest-dev ships, with this build's compiler and flags.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
  add_subdirectory(tests)
  if(CMAKE_CROSSCOMPILING)
    # MinGW's GCC 12 at -O2 warns of overlapping and uninitialised copies
    # inside std::string assignments this test makes (inlined library code,
    # false positives the native GCC does not report).
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/readme/compose_test.cpp
      DIRECTORY ${PROJECT_SOURCE_DIR}/tests/readme
      PROPERTIES COMPILE_OPTIONS "-Wno-restrict;-Wno-maybe-uninitialized")
  endif()
endif()
