# Decoders over reference libraries: PNG, JPEG, GIF, WebP, TIFF, OpenEXR. JPEG rows come through
# libjpeg's scanline interface (same libjpeg-turbo as TurboJPEG, which has no row interface).
# The imported targets are GLOBAL so the tests can use the same libraries' encoders.
pkg_check_modules(ZT_SPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
pkg_check_modules(ZT_TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
pkg_check_modules(ZT_LIBJPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
pkg_check_modules(ZT_WEBP REQUIRED IMPORTED_TARGET GLOBAL libwebp libwebpdemux)
pkg_check_modules(ZT_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
pkg_check_modules(ZT_OPENEXR REQUIRED IMPORTED_TARGET GLOBAL OpenEXR)
# giflib ships no pkg-config file.
find_library(ZT_GIF_LIBRARY gif REQUIRED)
find_path(ZT_GIF_INCLUDE_DIR gif_lib.h REQUIRED)
if(NOT TARGET zintara_giflib)
    add_library(zintara_giflib UNKNOWN IMPORTED GLOBAL)
    set_target_properties(zintara_giflib PROPERTIES
        IMPORTED_LOCATION ${ZT_GIF_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${ZT_GIF_INCLUDE_DIR})
endif()

add_library(zintara_decoders_lib STATIC
    box_shrinker.cpp
    png.cpp
    png_rows.cpp
    jpeg.cpp
    jpeg_rows.cpp
    jpeg_frame.cpp
    gif.cpp
    webp.cpp
    tiff.cpp
    tiff_pixels.cpp
    exr.cpp
    exr_header.cpp)
zintara_strict(zintara_decoders_lib)
target_include_directories(zintara_decoders_lib PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zintara_decoders_lib PRIVATE
    PkgConfig::ZT_SPNG
    PkgConfig::ZT_TURBOJPEG
    PkgConfig::ZT_LIBJPEG
    PkgConfig::ZT_WEBP
    PkgConfig::ZT_TIFF
    PkgConfig::ZT_OPENEXR
    zintara_giflib)
