# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): stack protector, stack
# clash protection, control-flow protection, format checks, _FORTIFY_SOURCE,
# and a read-only relocation table bound at start (-z relro -z now). The
# build type keeps choosing -O and -g. Left out: sanitizer builds (their run
# time checks overlap), Debug builds (_FORTIFY_SOURCE needs optimisation),
# compilers other than GCC (the fuzz build uses clang) and cross builds.
option(BUNZORA_HARDEN "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(BUNZORA_HARDEN AND DPKG_BUILDFLAGS AND NOT BUNZORA_SANITIZE AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(bunzora_buildflags_env
    DEB_BUILD_MAINT_OPTIONS=hardening=+all
    "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
    "DEB_CFLAGS_MAINT_STRIP=-g -O2")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # From the source folder, so the path prefix map turns it into ".".
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ${bunzora_buildflags_env} ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
  message(STATUS "Hardening flags from dpkg-buildflags: on")
endif()
