# Our own decoders: known pixels per variant, corrupt and truncated files, the memory cap,
# committed fixtures written by other tools, and replay of fuzz crashers.
add_executable(own_decoders_test
    own_cases_bmp_ico.cpp
    own_cases_simple.cpp
    own_cases_tga_dds.cpp
    own_decoders_test.cpp
    own_errors_test.cpp
    own_golden_test.cpp)
target_link_libraries(own_decoders_test PRIVATE zintara_decoders_own GTest::gtest_main)
target_compile_definitions(own_decoders_test PRIVATE
    ZINTARA_OWN_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/own"
    ZINTARA_FUZZ_CRASHERS="${PROJECT_SOURCE_DIR}/fuzz/crashers")
zintara_strict(own_decoders_test)
gtest_discover_tests(own_decoders_test NO_PRETTY_VALUES)
