# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all); on Debian 12: the stack
# protector, format checks, _FORTIFY_SOURCE, and a read-only relocation table
# bound at start (-z relro -z now). The build type keeps choosing -O and -g,
# and the path prefix map is left out (it is for reproducible Debian builds;
# without it the debugger and the compiler cache see the real source paths).
# Left out: sanitizer builds (their run-time checks overlap), Debug builds
# (_FORTIFY_SOURCE needs optimisation), compilers other than GCC (the fuzz
# build uses clang) and cross builds.
option(BUNZORA_HARDEN "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(BUNZORA_HARDEN AND DPKG_BUILDFLAGS AND NOT BUNZORA_SANITIZE AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(bunzora_buildflags_env
    DEB_BUILD_MAINT_OPTIONS=hardening=+all
    "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
    "DEB_CFLAGS_MAINT_STRIP=-g -O2")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ${bunzora_buildflags_env} ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
  message(STATUS "Hardening flags from dpkg-buildflags: on")
endif()
