add_library(profile STATIC profile.cpp safefile.h safefile.cpp)
target_include_directories(profile PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
