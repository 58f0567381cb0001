# A Debian package through CPack; its dependencies come from the binary (dpkg-shlibdeps).
include(GNUInstallDirs)
set(zintara_contact "Zintara developers <maintainers@zintara.org>")
set(zintara_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zintara)

# What Debian policy asks of every package besides the program: the copyright, the changelog and
# a manual page, compressed as dpkg tools do (gzip -9n: no name or time stamp, reproducible).
set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/data/zintara.1 ${package_dir}/zintara.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/package/changelog ${package_dir}/changelog COPYONLY)
add_custom_command(
    OUTPUT ${package_dir}/zintara.1.gz ${package_dir}/changelog.gz
    COMMAND gzip -9nkf ${package_dir}/zintara.1 ${package_dir}/changelog
    DEPENDS ${package_dir}/zintara.1 ${package_dir}/changelog
    COMMENT "Compressing the manual page and the changelog")
add_custom_target(zintara_package_docs ALL
                  DEPENDS ${package_dir}/zintara.1.gz ${package_dir}/changelog.gz)
install(FILES ${package_dir}/zintara.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${package_dir}/changelog.gz
        DESTINATION ${zintara_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zintara)
set(CPACK_PACKAGE_VENDOR "The Zintara developers")
set(CPACK_PACKAGE_CONTACT ${zintara_contact})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${zintara_contact})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zintara.org/)
# The first line is the synopsis; the rest is the extended description, each line within
# 80 columns once dpkg indents it by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "compare two folders and keep one copy of each shared file
Zintara lists the files that two folders both hold under the same name, with
the size and modification time of each copy. Resting the pointer on a name
shows both copies side by side as pictures, and one click removes the copy
you do not need, at once and for good.
.
It reads PNG, JPEG, GIF, WebP, PNM, TIFF, TGA, DDS, BMP, ICO, Radiance HDR,
OpenEXR and Farbfeld pictures.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named by hand what dpkg-shlibdeps cannot see: the fonts the window looks for through
# fontconfig (one that covers CJK names among them), and the GL loaders SDL opens at run time
# (GLX on X11, EGL on Wayland).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk, fonts-symbola, libgl1, libegl1")
# Emoji and the rarer CJK characters of names: drawn when such a font is there. The
# accessibility bus and its registry, which screen readers reach the window through (the
# bridge's libraries themselves are found by dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, fonts-hanazono, at-spi2-core")
set(CPACK_STRIP_FILES ON)
# Stripping keeps the compiler's notes, which Debian's packaging removes as well.
set(CPACK_ZINTARA_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripNotes.cmake)
include(CPack)
