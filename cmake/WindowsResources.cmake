# The resources of talvoro.exe: its icon (res/icons/app.svg rendered to a multi-size .ico at build time), its version
# (from the project's version and the licence's copyright line) and its application manifest.
enable_language(RC)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(res_dir ${CMAKE_CURRENT_BINARY_DIR}/windows-resources)
file(MAKE_DIRECTORY ${res_dir})

# Sizes Explorer and the task bar ask for at 100 to 200 percent scaling; 256 is kept as PNG, as Windows stores it.
set(icon_sizes 16 20 24 32 40 48 64 256)
set(icon_pngs)
set(icon_arguments)
foreach(size IN LISTS icon_sizes)
  set(png ${res_dir}/app-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/res/icons/app.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/res/icons/app.svg VERBATIM)
  list(APPEND icon_pngs ${png})
  if(size EQUAL 256)
    list(APPEND icon_arguments --raw=${png})
  else()
    list(APPEND icon_arguments ${png})
  endif()
endforeach()
set(TALVORO_ICO ${res_dir}/talvoro.ico)
add_custom_command(OUTPUT ${TALVORO_ICO}
  COMMAND ${ICOTOOL} -c -o ${TALVORO_ICO} ${icon_arguments}
  DEPENDS ${icon_pngs} VERBATIM)

# 1.3 → 1.3.0.0 and 1,3,0,0.
set(version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND version_parts 0)
  else()
    list(APPEND version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
string(JOIN "." TALVORO_VERSION_4 ${version_parts})
string(JOIN "," TALVORO_VERSION_COMMAS ${version_parts})
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE copyright_lines REGEX "^Copyright ")
list(GET copyright_lines 0 TALVORO_COPYRIGHT)
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" TALVORO_COPYRIGHT_HOLDER "${TALVORO_COPYRIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

set(TALVORO_MANIFEST ${res_dir}/talvoro.manifest)
configure_file(${CMAKE_SOURCE_DIR}/res/talvoro.manifest.in ${TALVORO_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/res/talvoro.rc.in ${res_dir}/talvoro.rc @ONLY)
set_source_files_properties(${res_dir}/talvoro.rc PROPERTIES OBJECT_DEPENDS "${TALVORO_ICO};${TALVORO_MANIFEST}")
target_sources(talvoro PRIVATE ${res_dir}/talvoro.rc)
