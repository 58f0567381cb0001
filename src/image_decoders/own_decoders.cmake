# Our own decoders for simple and container formats. ICO entries that hold a PNG go to the
# library PNG decoder; DDS block compression goes to libsquish.
# Debian's libsquish.pc has an empty prefix (its include dir reads "/include"), so we take only
# the library name from it; the header is in the default include path.
pkg_check_modules(SQUISH REQUIRED libsquish)

add_library(zintara_decoders_own STATIC
    bmp.cpp
    dds.cpp
    farbfeld.cpp
    hdr.cpp
    ico.cpp
    pnm.cpp
    tga.cpp)
target_include_directories(zintara_decoders_own PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zintara_decoders_own PRIVATE ${SQUISH_LIBRARIES})
target_link_libraries(zintara_decoders_own PUBLIC zintara_decoders_lib)
zintara_strict(zintara_decoders_own)
