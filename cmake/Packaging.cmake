# Installing and packaging: the version header, the install layout, the
# desktop entries, icons, file types and manual pages, and the Debian package.
#
# Layout under the prefix P (relocatable: every program finds what it needs
# from its own real folder, never from P itself). The programs and their
# private library live in libexec/ostrel, not lib/ostrel: a shared library
# one level under /usr/lib makes CPack add maintainer scripts that call
# ldconfig, which has nothing to do for a private folder.
#   P/libexec/ostrel/        ostrel, ostrel-convert, durvik, libtachlink.so
#   P/libexec/ostrel/help -> ../../share/ostrel/help (the programs' help pages)
#   P/bin/               links to the three programs
#   P/share/applications, icons/hicolor, mime/packages, man/man1, doc/ostrel

# --- the version every program answers with --version
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in
  ${CMAKE_BINARY_DIR}/generated/ostrel_version.h @ONLY)
add_library(ostrel_version INTERFACE)
target_include_directories(ostrel_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
foreach(program ostrel-convert ostrel durvik ostrel_gui)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE ostrel_version)
  endif()
endforeach()

set(OSTREL_PROGRAM_DIR libexec/ostrel)
set(OSTREL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(OSTREL_GENERATED ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${OSTREL_GENERATED})

# --- programs, library, help and the bin/ links
set(OSTREL_INSTALLED_PROGRAMS ostrel-convert)
foreach(program ostrel durvik)
  if(TARGET ${program})
    list(APPEND OSTREL_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()
install(TARGETS ${OSTREL_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${OSTREL_PROGRAM_DIR})
if(TARGET tachlink)
  install(TARGETS tachlink LIBRARY DESTINATION ${OSTREL_PROGRAM_DIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION share/ostrel/help)
set(OSTREL_LINKS "help:../../share/ostrel/help:${OSTREL_PROGRAM_DIR}")
foreach(program ${OSTREL_INSTALLED_PROGRAMS})
  list(APPEND OSTREL_LINKS "${program}:../${OSTREL_PROGRAM_DIR}/${program}:bin")
endforeach()
install(CODE "
  foreach(link ${OSTREL_LINKS})
    string(REPLACE \":\" \";\" parts \"\${link}\")
    list(GET parts 0 name)
    list(GET parts 1 target)
    list(GET parts 2 folder)
    set(place \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    file(MAKE_DIRECTORY \"\${place}\")
    message(STATUS \"Installing: \${place}/\${name} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${place}/\${name}\" SYMBOLIC)
  endforeach()
")

# --- manual pages, compressed as Debian wants them; ostrel-convert's page is
# made from its --help text, so it never differs from it
find_program(OSTREL_GZIP gzip REQUIRED)
set(OSTREL_MAN_PAGES)
add_custom_command(OUTPUT ${OSTREL_GENERATED}/ostrel-convert.1
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:ostrel-convert>
          -DVERSION=${PROJECT_VERSION} -DOUTPUT=${OSTREL_GENERATED}/ostrel-convert.1
          -P ${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake
  DEPENDS ostrel-convert ${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake
  COMMENT "Manual page of ostrel-convert from its --help")
set(OSTREL_MAN_SOURCES ${OSTREL_GENERATED}/ostrel-convert.1)
foreach(program ostrel durvik)
  if(TARGET ${program})
    list(APPEND OSTREL_MAN_SOURCES ${OSTREL_PACKAGING}/${program}.1)
  endif()
endforeach()
foreach(source ${OSTREL_MAN_SOURCES})
  get_filename_component(page ${source} NAME)
  add_custom_command(OUTPUT ${OSTREL_GENERATED}/${page}.gz
    COMMAND ${OSTREL_GZIP} -9nc ${source} > ${OSTREL_GENERATED}/${page}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND OSTREL_MAN_PAGES ${OSTREL_GENERATED}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${OSTREL_GENERATED}/changelog.gz
  COMMAND ${OSTREL_GZIP} -9nc ${OSTREL_PACKAGING}/changelog > ${OSTREL_GENERATED}/changelog.gz
  DEPENDS ${OSTREL_PACKAGING}/changelog VERBATIM)
add_custom_target(ostrel_man_pages ALL DEPENDS ${OSTREL_MAN_PAGES} ${OSTREL_GENERATED}/changelog.gz)
install(FILES ${OSTREL_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${OSTREL_GENERATED}/changelog.gz ${OSTREL_PACKAGING}/copyright
  DESTINATION share/doc/ostrel)

# --- desktop entries, file types and icons of the Qt programs
if(TARGET ostrel)
  install(FILES ${OSTREL_PACKAGING}/ostrel.xml DESTINATION share/mime/packages)
  set(OSTREL_ICONS ostrel)
  if(TARGET durvik)
    list(APPEND OSTREL_ICONS durvik)
  endif()
  foreach(icon ${OSTREL_ICONS})
    install(FILES ${OSTREL_PACKAGING}/${icon}.desktop DESTINATION share/applications)
    install(FILES ${OSTREL_PACKAGING}/icons/${icon}.svg
      DESTINATION share/icons/hicolor/scalable/apps)
  endforeach()
  # The PNG sizes are rendered from the SVGs at build time.
  find_program(OSTREL_RSVG_CONVERT rsvg-convert)
  if(OSTREL_RSVG_CONVERT)
    set(OSTREL_PNG_ICONS)
    foreach(size 16 22 24 32 48 64 128 256)
      foreach(icon ${OSTREL_ICONS})
        set(png ${OSTREL_GENERATED}/icons/${size}x${size}/${icon}.png)
        add_custom_command(OUTPUT ${png}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREL_GENERATED}/icons/${size}x${size}
          COMMAND ${OSTREL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                  ${OSTREL_PACKAGING}/icons/${icon}.svg
          DEPENDS ${OSTREL_PACKAGING}/icons/${icon}.svg VERBATIM)
        list(APPEND OSTREL_PNG_ICONS ${png})
        install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
      endforeach()
    endforeach()
    add_custom_target(ostrel_icons ALL DEPENDS ${OSTREL_PNG_ICONS})
  else()
    message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: "
                    "only the SVG icons are installed")
  endif()
endif()

# --- the Debian package: cpack -G DEB in the build folder
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tovrelan)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tovrelan <ostrel@tovrelan.example>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The link library is private to the programs: dpkg-shlibdeps finds it beside them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(READ ${OSTREL_PACKAGING}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
include(CPack)
