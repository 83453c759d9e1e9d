# The Windows build has no SVG image plugin (Debian's archive offers no source of it), so the icons are rendered to
# PNG here and compiled in under their usual resource names: the code asks for the same names on every system, and
# Qt reads an image by its content when no plugin claims the name's suffix.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(png_dir ${CMAKE_CURRENT_BINARY_DIR}/icons-png)
file(MAKE_DIRECTORY ${png_dir})
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/talvoro.qrc qrc_lines REGEX "<file alias=")
set(qrc "<RCC>\n  <qresource prefix=\"/\">\n")
foreach(line IN LISTS qrc_lines)
  string(REGEX REPLACE ".*alias=\"([^\"]+)\">([^<]+)<.*" "\\1;\\2" pair "${line}")
  list(GET pair 0 alias)
  list(GET pair 1 svg)
  get_filename_component(stem ${svg} NAME_WE)
  set(png ${png_dir}/${stem}.png)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${svg})
  execute_process(COMMAND ${RSVG_CONVERT} -w 256 -h 256 -o ${png} ${CMAKE_CURRENT_SOURCE_DIR}/${svg}
    RESULT_VARIABLE rendered)
  if(NOT rendered EQUAL 0)
    message(FATAL_ERROR "cannot render ${svg}")
  endif()
  string(APPEND qrc "    <file alias=\"${alias}\">${png}</file>\n")
endforeach()
string(APPEND qrc "  </qresource>\n</RCC>\n")
# Same file name as the source list: Q_INIT_RESOURCE(talvoro) names the resource by it.
file(CONFIGURE OUTPUT ${png_dir}/talvoro.qrc CONTENT "${qrc}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/talvoro.qrc)
add_library(talvoro_resources OBJECT ${png_dir}/talvoro.qrc)
