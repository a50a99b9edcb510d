# The program's bundle facts, written at configure time into share/zivozorid/ beside
# the program, in the build tree and in every install: its version and build number,
# the update server's default address, whether a package manager owns it, and the
# public key its updates must be signed with. scripts/release writes its own for
# each release.
set(ZZ_BUILD "0" CACHE STRING "Build number, increased for every published update")
set(ZZ_UPDATE_BASE_URL "https://zivozorid.invalid/" CACHE STRING
    "Default address of the update server; ends in /")
set(ZZ_UPDATE_KEY "" CACHE FILEPATH "minisign public key that updates must be signed with")
option(ZZ_PACKAGED "Built for a system package: never replaces itself" OFF)

if(ZZ_PACKAGED)
    set(ZZ_PACKAGED_JSON true)
else()
    set(ZZ_PACKAGED_JSON false)
endif()
set(ZZ_BUNDLE_DATA ${CMAKE_BINARY_DIR}/share/zivozorid)
configure_file(${PROJECT_SOURCE_DIR}/packaging/info.json.in ${ZZ_BUNDLE_DATA}/info.json @ONLY)
install(FILES ${ZZ_BUNDLE_DATA}/info.json DESTINATION share/zivozorid)
if(ZZ_UPDATE_KEY)
    configure_file(${ZZ_UPDATE_KEY} ${ZZ_BUNDLE_DATA}/update.pub COPYONLY)
    install(FILES ${ZZ_BUNDLE_DATA}/update.pub DESTINATION share/zivozorid)
else()
    file(REMOVE ${ZZ_BUNDLE_DATA}/update.pub)
endif()

install(FILES packaging/zivozorid.metainfo.xml DESTINATION share/metainfo)

# The Debian package: scripts/release stages the tree (under /usr, with the changelog
# and copyright) and packs it with these settings.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zivozorid)
set(CPACK_PACKAGE_VENDOR zivozorid)
set(CPACK_PACKAGE_CONTACT "zivozorid maintainers <maintainers@zivozorid.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray browser of recent screenshots and recordings")
set(CPACK_PACKAGE_DESCRIPTION
    "A tray utility with a Korean interface for finding and reusing recent\n\
screenshots and screen recordings: a thumbnail grid of the screenshot folder,\n\
newest first, with search, drag-out, copy and trash, and screen recording.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZZ_BUILD})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened by name at run time (src/core/media/*_library.cpp, src/core/text/tesseract_library.cpp,
# src/platform/linux/*/*_library.cpp),
# so dpkg-shlibdeps cannot see them: Debian names a library's package after its
# soname's major version, which is the one the program asks for. Qt's SQLite driver
# keeps the text index; ffmpeg records, xdg-utils opens files and folders.
set(ZZ_DLOPENED)
foreach(module libavformat libavcodec libswscale libavutil)
    string(REGEX MATCH "^[0-9]+" major "${FFMPEG_${module}_VERSION}")
    list(APPEND ZZ_DLOPENED ${module}${major})
endforeach()
string(REGEX MATCH "^[0-9]+" major "${HEIF_VERSION}")
list(APPEND ZZ_DLOPENED libheif${major})
string(REGEX MATCH "^[0-9]+" major "${TESSERACT_VERSION}")
list(APPEND ZZ_DLOPENED libtesseract${major})
# src/platform/linux/*/*_library.cpp
list(APPEND ZZ_DLOPENED libxcb-xinput0 libarchive13 libsodium23)
list(JOIN ZZ_DLOPENED ", " ZZ_DLOPENED)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ZZ_DLOPENED}, qt6-image-formats-plugins, qt6-qpa-plugins, \
libqt6sql6-sqlite, ffmpeg, xdg-utils")
# Korean glyphs, and the trained data text search reads.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, tesseract-ocr-kor, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
