# The output name rules of File > Save. They need no toolkit, so they are a library of their
# own that a test can use alone.
add_library(output_name STATIC ${CMAKE_CURRENT_LIST_DIR}/output_name.cpp)
target_include_directories(output_name PUBLIC ${PROJECT_SOURCE_DIR})
