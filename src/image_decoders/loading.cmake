# From a path and its bytes to a picture: the extension table, the dispatch over every decoder
# and the downscaler.
add_library(zintara_image_loading STATIC
    file_type.cpp
    dispatch.cpp
    orientation.cpp
    picture_rows.cpp
    resize.cpp
    smaller_levels.cpp)
zintara_strict(zintara_image_loading)
target_include_directories(zintara_image_loading PUBLIC ${PROJECT_SOURCE_DIR}/src)
pkg_check_modules(ZT_EXIF REQUIRED IMPORTED_TARGET libexif)
target_link_libraries(zintara_image_loading PUBLIC zintara_decoders_lib zintara_decoders_own)
target_link_libraries(zintara_image_loading PRIVATE PkgConfig::ZT_EXIF)
