# Installation as a Linux desktop program, and the Debian package made from it
# with CPack (`make package`). Included at the end of the top CMakeLists.txt, so
# every program target is known here; folders left out of the build are simply
# not installed.
#
# Installed tree (prefix /usr in the package):
#   bin/qelvio, bin/qelvio-cal
#   share/qelvio/help/index.html          the user guide
#   share/qelvio/pictures/A1.bmp          the default background picture
#   share/applications/, share/metainfo/  desktop entry and AppStream metadata
#   share/icons/hicolor/*/apps/           the icon, SVG and PNG sizes
#   share/man/man1/                       qelvio.1.gz, qelvio-cal.1.gz
#
# The programs never read the installed tree to find their data: user data lives
# in the per-user data folder, which nothing here or in the package touches.

include(GNUInstallDirs)

# The reverse-DNS name that ties the desktop entry, the icon and the AppStream
# metadata together.
set(QELVIO_APP_ID io.qelvio.Qelvio)
set(QELVIO_SHARE_DESTINATION ${CMAKE_INSTALL_DATADIR}/qelvio)

# --- programs -------------------------------------------------------------------
install(TARGETS qelvio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# qelvio-cal is installed by calendar/CMakeLists.txt beside its target.

# --- shared files ---------------------------------------------------------------
install(FILES ${PROJECT_SOURCE_DIR}/assets/help/index.html DESTINATION ${QELVIO_SHARE_DESTINATION}/help)

# The default background picture, drawn by the same code that seeds a new data
# folder, so the installed copy can restore a lost source/DeskTopBG/A1.bmp.
add_executable(qelvio-render-default-picture ${PROJECT_SOURCE_DIR}/assets/tools/RenderDefaultPicture.cpp)
target_link_libraries(qelvio-render-default-picture PRIVATE qelvio_app Qt6::Gui)
set(default_picture ${PROJECT_BINARY_DIR}/assets/pictures/A1.bmp)
add_custom_command(OUTPUT ${default_picture}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/assets/pictures
  COMMAND qelvio-render-default-picture ${default_picture}
  DEPENDS qelvio-render-default-picture
  COMMENT "Drawing the default background picture"
  VERBATIM)
add_custom_target(qelvio_default_picture ALL DEPENDS ${default_picture})
install(FILES ${default_picture} DESTINATION ${QELVIO_SHARE_DESTINATION}/pictures)

# --- desktop integration --------------------------------------------------------
install(FILES ${PROJECT_SOURCE_DIR}/assets/${QELVIO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/${QELVIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The PNG sizes are rendered from the SVG at build time by a small Qt tool, so
# they always match the drawing and no image converter has to be installed.
set(QELVIO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_svg ${PROJECT_SOURCE_DIR}/assets/icons/qelvio.svg)
set(icon_theme ${PROJECT_BINARY_DIR}/assets/icons/hicolor)
add_executable(qelvio-render-icon ${PROJECT_SOURCE_DIR}/assets/tools/RenderIcon.cpp)
target_link_libraries(qelvio-render-icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_pngs)
foreach(size IN LISTS QELVIO_ICON_SIZES)
  list(APPEND icon_pngs ${icon_theme}/${size}x${size}/apps/${QELVIO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND qelvio-render-icon ${icon_svg} ${icon_theme} ${QELVIO_APP_ID} ${QELVIO_ICON_SIZES}
  DEPENDS qelvio-render-icon ${icon_svg}
  COMMENT "Rendering the icon sizes"
  VERBATIM)
add_custom_target(qelvio_icons ALL DEPENDS ${icon_pngs})
foreach(size IN LISTS QELVIO_ICON_SIZES)
  install(FILES ${icon_theme}/${size}x${size}/apps/${QELVIO_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QELVIO_APP_ID}.svg)

# --- manual pages ---------------------------------------------------------------
# The pages name the installed share folder, which is only known at install time
# (`cmake --install --prefix`, or /usr when CPack stages the package), so they are
# filled in and compressed then, straight in the destination: parallel installs
# into different prefixes never share a file.
find_program(QELVIO_GZIP gzip REQUIRED)
foreach(page qelvio.1 qelvio-cal.1)
  install(CODE "
    set(QELVIO_VERSION \"${PROJECT_VERSION}\")
    set(QELVIO_SHARE_DIR \"\${CMAKE_INSTALL_PREFIX}/${QELVIO_SHARE_DESTINATION}\")
    set(man_folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    message(STATUS \"Installing: \${man_folder}/${page}.gz\")
    configure_file(\"${PROJECT_SOURCE_DIR}/man/${page}\" \"\${man_folder}/${page}\" @ONLY)
    execute_process(COMMAND \"${QELVIO_GZIP}\" -9nf \"\${man_folder}/${page}\" RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR \"gzip failed on \${man_folder}/${page}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${man_folder}/${page}.gz\")
  ")
endforeach()

# --- Debian package -------------------------------------------------------------
# Run from the build folder: `cpack -G DEB` (the Makefile's `package` target).
# Library dependencies come from dpkg-shlibdeps; the rest are what the program
# needs at run time but does not link: the Qt platform plugins to open a window
# and a CJK font to show Chinese text. The package has no maintainer scripts, so
# installing or removing it never touches anyone's data folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelvio)
set(CPACK_PACKAGE_VENDOR "Qelvio developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Qelvio developers")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fcitx5-frontend-qt6")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "month-calendar notebook with the Chinese lunar calendar")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Qelvio (月历记事本) keeps a rich-text note for every day of a month grid and a
plan for the current day, twelve notes a year, 42 coloured one-line notes a
month, a memo, and a large Chinese lunar calendar (leap months, the 24 solar
terms, festivals, stem-branch years, reign eras; years 1 to 2100). Every note
is saved as it is typed. The visible month can become the desktop wallpaper.

The package also holds qelvio-cal, the calendar engine on the command line.")
include(CPack)
