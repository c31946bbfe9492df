# The fuzzer's input format and its checks on the raster core, built by the fuzzer's project and
# by the tests, which run the checks with gcc and under the sanitizers.
add_library(kreslenie-fuzz-input STATIC ${CMAKE_CURRENT_LIST_DIR}/input_format.cpp)
target_include_directories(kreslenie-fuzz-input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kreslenie-fuzz-input PUBLIC kreslenie-ops-script PRIVATE kreslenie-warnings)

add_library(kreslenie-raster-check STATIC ${CMAKE_CURRENT_LIST_DIR}/raster_check.cpp)
target_link_libraries(kreslenie-raster-check PUBLIC kreslenie-fuzz-input kreslenie-raster
                      PRIVATE kreslenie-warnings)
