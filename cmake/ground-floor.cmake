# The build without Qt: the plain libraries and bunzora-cli, and with
# BUILD_TESTING their portable tests. The Windows cross build is one
# (cmake/toolchain-mingw64.cmake). Included from the top-level CMakeLists.txt.
if(CMAKE_CROSSCOMPILING)
  # The Windows programs take no warning that Linux builds would not show.
  add_compile_options(-Wall -Wextra)
endif()

add_subdirectory(base)
add_subdirectory(readme)
add_subdirectory(settings)
add_subdirectory(core)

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
endif()
