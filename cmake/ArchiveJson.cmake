# libarchive: CMake's own module; in the Windows build it finds the DLL's import library and headers in the cache
# prefix that scripts/windows passes as a find root.
find_package(LibArchive REQUIRED)

# RapidJSON is header-only. Debian's package config names no target, so the include folder is found directly; in the
# Windows build the toolchain file searches only the find roots, where scripts/windows puts a copy of the headers.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)
mark_as_advanced(RAPIDJSON_INCLUDE_DIR)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
set_target_properties(RapidJSON::RapidJSON PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIR}")
