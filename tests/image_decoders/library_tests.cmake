# Tests of the library decoders, the extension table, the dispatch and the downscaler. The test
# pictures are written by the same libraries' encoders, so their pixels are known.
pkg_check_modules(ZT_WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)

add_executable(library_decoders_test
    library_encoders.cpp
    library_file_type_test.cpp
    library_png_jpeg_test.cpp
    library_gif_webp_test.cpp
    library_tiff_exr_test.cpp
    library_failures_test.cpp
    library_resize_test.cpp
    library_stream_test.cpp
    library_orientation_test.cpp
    library_box_test.cpp
    library_hostile_test.cpp
    smaller_levels_test.cpp)
zintara_strict(library_decoders_test)
target_link_libraries(library_decoders_test PRIVATE
    zintara_image_loading
    zintara_test_support
    PkgConfig::ZT_SPNG
    PkgConfig::ZT_TURBOJPEG
    PkgConfig::ZT_WEBP
    PkgConfig::ZT_WEBPMUX
    PkgConfig::ZT_TIFF
    PkgConfig::ZT_OPENEXR
    zintara_giflib
    GTest::gtest_main)
target_compile_definitions(library_decoders_test
    PRIVATE ZINTARA_HOSTILE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/hostile")
gtest_discover_tests(library_decoders_test DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
