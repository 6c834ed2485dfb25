# In a cross build, the code generators are built for the build machine (the
# small project in cmake/host-tools, with the host's compiler) and run here.
# This defines them as imported executables under their usual target names,
# so the custom commands that run them read the same in both builds.
include(ExternalProject)
set(BUNZORA_HOST_TOOLS_DIR ${PROJECT_BINARY_DIR}/host-tools)
set(host_args -DCMAKE_BUILD_TYPE=Release)
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND host_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(host-tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${BUNZORA_HOST_TOOLS_DIR}
  CMAKE_ARGS ${host_args}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${BUNZORA_HOST_TOOLS_DIR}/sjis_tablegen)
add_executable(sjis_tablegen IMPORTED GLOBAL)
set_target_properties(sjis_tablegen PROPERTIES IMPORTED_LOCATION ${BUNZORA_HOST_TOOLS_DIR}/sjis_tablegen)
add_dependencies(sjis_tablegen host-tools)
