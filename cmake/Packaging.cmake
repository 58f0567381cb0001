# A Debian package through CPack; its dependencies come from the binary (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zintara)
set(CPACK_PACKAGE_VENDOR "The Zintara developers")
set(CPACK_PACKAGE_CONTACT "The Zintara developers <zintara@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Compare two folders and keep one copy of each shared file")
set(CPACK_PACKAGE_DESCRIPTION
    "Zintara lists the files that two folders both hold under the same name, shows both\n\
copies side by side as pictures and removes the copy you do not need.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named by hand what dpkg-shlibdeps cannot see: the fonts the window looks for through
# fontconfig, and the GL loaders SDL opens at run time (GLX on X11, EGL on Wayland).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
include(CPack)
