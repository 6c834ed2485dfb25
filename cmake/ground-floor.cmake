# The build without Qt: the plain libraries (the drafts among them) and
# bunzora-cli, and with BUILD_TESTING their portable tests. The Windows
# cross build is one (cmake/toolchain-mingw64.cmake). Included from the
# top-level CMakeLists.txt.
add_subdirectory(base)
add_subdirectory(readme)
add_subdirectory(files)
add_subdirectory(settings)
add_subdirectory(core)
add_subdirectory(drafts)
add_subdirectory(sjis)
add_subdirectory(cli)
# The windows' words for the core's refusals.
add_subdirectory(words)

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
