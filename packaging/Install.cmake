# Install layout and the Debian package.
#
#   bin/liedolo                      the launcher: starts the program inside
#                                    share/liedolo, where its sounds and song
#                                    index lie (they are read from the current
#                                    folder, the pictures from the program's)
#   lib/liedolo/liedolo              the program
#   lib/liedolo/Beeld -> ../../share/liedolo/Beeld   (Beeld2 and Beeld3 alike)
#   share/liedolo/                   every asset folder
#   share/applications, share/metainfo, share/icons/hicolor/...
#   share/doc/liedolo/copyright, changelog.gz; share/man/man1/liedolo.1.gz
#
# Included from the top-level CMakeLists.txt after the program and the asset
# tree (LIEDOLO_APP_DIR) are defined.

set(LIEDOLO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(LIEDOLO_DESKTOP_ID org.example.Liedolo)
set(LIEDOLO_PROGRAM_DEST lib/liedolo)
set(LIEDOLO_DATA_DEST share/liedolo)
set(LIEDOLO_PICTURE_FOLDERS Beeld Beeld2 Beeld3)
set(LIEDOLO_SOUND_FOLDERS Geluid Geluid2 Geluid3 Geluid4 Geluid6 Data)

# --- Files made at build time: the 256 px icon and the compressed changelog
# and manual page (nothing generated is committed).
find_program(LIEDOLO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(LIEDOLO_GZIP gzip REQUIRED)
set(LIEDOLO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(LIEDOLO_ICON_PNG ${LIEDOLO_PACKAGING_OUT}/${LIEDOLO_DESKTOP_ID}.png)
add_custom_command(
    OUTPUT ${LIEDOLO_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LIEDOLO_PACKAGING_OUT}
    COMMAND ${LIEDOLO_RSVG_CONVERT} --width 256 --height 256 --output ${LIEDOLO_ICON_PNG}
            ${LIEDOLO_PACKAGING_DIR}/${LIEDOLO_DESKTOP_ID}.svg
    DEPENDS ${LIEDOLO_PACKAGING_DIR}/${LIEDOLO_DESKTOP_ID}.svg
    COMMENT "Rendering the 256 px icon"
    VERBATIM)
# gzip -n: no name or time stamp inside, so the package builds the same twice.
foreach(pair changelog:changelog.gz liedolo.1:liedolo.1.gz)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 compressed)
    add_custom_command(
        OUTPUT ${LIEDOLO_PACKAGING_OUT}/${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LIEDOLO_PACKAGING_OUT}
        COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${LIEDOLO_GZIP} ${LIEDOLO_PACKAGING_DIR}/${source}
                ${LIEDOLO_PACKAGING_OUT}/${compressed}
        DEPENDS ${LIEDOLO_PACKAGING_DIR}/${source}
        VERBATIM)
endforeach()
add_custom_target(packaging_files ALL
    DEPENDS ${LIEDOLO_ICON_PNG} ${LIEDOLO_PACKAGING_OUT}/changelog.gz ${LIEDOLO_PACKAGING_OUT}/liedolo.1.gz)

# --- The program, its assets and the launcher.
install(TARGETS liedolo RUNTIME DESTINATION ${LIEDOLO_PROGRAM_DEST})
foreach(folder IN LISTS LIEDOLO_PICTURE_FOLDERS LIEDOLO_SOUND_FOLDERS)
    install(DIRECTORY ${LIEDOLO_APP_DIR}/${folder} DESTINATION ${LIEDOLO_DATA_DEST})
endforeach()
# The soundfont the asset build cuts down to the instruments the songs use:
# the program plays with it, so the package needs no system soundfont.
install(DIRECTORY ${LIEDOLO_APP_DIR}/Instrumenten DESTINATION ${LIEDOLO_DATA_DEST})
# Pictures are read from the program's folder: links there keep the
# architecture-independent files under share.
foreach(folder IN LISTS LIEDOLO_PICTURE_FOLDERS)
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LIEDOLO_PROGRAM_DEST}/${folder}\")
        file(REMOVE \"\${link}\")
        message(STATUS \"Installing: \${link} -> ../../${LIEDOLO_DATA_DEST}/${folder}\")
        file(CREATE_LINK ../../${LIEDOLO_DATA_DEST}/${folder} \"\${link}\" SYMBOLIC)")
endforeach()
install(PROGRAMS ${LIEDOLO_PACKAGING_DIR}/liedolo.sh DESTINATION bin RENAME liedolo)

# --- The desktop's entries.
install(FILES ${LIEDOLO_PACKAGING_DIR}/${LIEDOLO_DESKTOP_ID}.desktop DESTINATION share/applications)
install(FILES ${LIEDOLO_PACKAGING_DIR}/${LIEDOLO_DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${LIEDOLO_PACKAGING_DIR}/${LIEDOLO_DESKTOP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${LIEDOLO_ICON_PNG} DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${LIEDOLO_PACKAGING_DIR}/copyright ${LIEDOLO_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/liedolo)
install(FILES ${LIEDOLO_PACKAGING_OUT}/liedolo.1.gz DESTINATION share/man/man1)

# --- The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME liedolo)
set(CPACK_PACKAGE_VENDOR Brenvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brenvik <info@brenvik.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://liedolo.example.org/)
# CPack indents the lines after the first itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "children's songs to listen to and sing along, in Dutch
Liedolo is a Dutch program with which young children listen to children's
songs and sing along. A song page shows the lyrics, a picture and often the
sheet music, and plays the song as a plain accompaniment, as a second
arrangement or sung. Background music plays on the menus; a search screen
finds every song of the series by its title.
It plays its songs with a soundfont of its own; a General MIDI soundfont of
the system is used only where that file is missing.")
# The libraries the program links come from dpkg-shlibdeps (Qt, FluidSynth,
# mpg123, soxr, the time stretcher librubberband2, the PulseAudio client);
# these are what it opens by name: the Dutch texts of the toolkit's dialogs
# and the font its screens were designed for. Its own soundfont comes with it; a system one (the small one first) is
# only the fallback, so it is a suggestion.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "timgm6mb-soundfont | fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
