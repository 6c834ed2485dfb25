add_library(sjis STATIC sjis.cpp)
target_include_directories(sjis PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(sjis PUBLIC Qt6::Core)
