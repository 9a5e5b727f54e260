# The three deliverables. Sources are added by the folders' own CMakeLists.

# The loader applies the deliverables' relative relocations (vtables, tables of
# strings) from a packed bitmap instead of one 24-byte record each: a smaller
# table to read at every start. Linkers that do not know the option leave the
# usual records.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" HBA_LINKER_PACKS_RELOCS)
set(HBA_PACKED_RELOCS "")
if(HBA_LINKER_PACKS_RELOCS)
  set(HBA_PACKED_RELOCS "-Wl,-z,pack-relative-relocs")
endif()

# The C++ runtime is linked into each deliverable, its symbols hidden, in
# place of the shared libstdc++: a command's start then loads and relocates no
# C++ runtime of the system (about 1,700 symbol look-ups and a third of a short
# command's instructions). The deliverables speak to each other through C
# calls and plain records, and no exception leaves the library that throws it,
# so each keeping its own copy of the runtime changes nothing between them.
# The unwinder goes in with it (-static-libgcc): the system's libgcc_s is then
# not loaded either, and each deliverable unwinds its own frames, finding them
# through the C library as the shared unwinder does.
# The sanitizer and fuzz trees keep the shared runtime, whose allocation
# functions their run-time replaces.
# HBA_CXX_RUNTIME_LIB is for the libraries, HBA_CXX_RUNTIME_PROGRAM for the
# program.
set(HBA_CXX_RUNTIME_LIB -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
set(HBA_CXX_RUNTIME_PROGRAM ${HBA_CXX_RUNTIME_LIB})
if(HBA_SANITIZE OR HBA_FUZZ)
  set(HBA_CXX_RUNTIME_LIB "")
  set(HBA_CXX_RUNTIME_PROGRAM -lstdc++)
endif()

# Stand-in for the maker's adapter library.
add_library(zarudevo SHARED "${CMAKE_SOURCE_DIR}/platform/zarudevo/zarudevo_version.cpp")
target_include_directories(zarudevo PUBLIC "${CMAKE_SOURCE_DIR}")
set_target_properties(zarudevo PROPERTIES OUTPUT_NAME zarudevo)
# Calls within the library to its own C++ functions are bound when it is
# linked (no symbol look-up at load or first call); its C interface and its
# data stay interposable.
target_link_options(zarudevo PRIVATE ${HBA_CXX_RUNTIME_LIB} -Wl,-O1 ${HBA_PACKED_RELOCS} -Wl,--dynamic-list-data
  "-Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/zarudevo-interposable.list")
set_property(TARGET zarudevo APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/zarudevo-interposable.list")

# The management library.
add_library(hbacore SHARED "${CMAKE_SOURCE_DIR}/zduapi/src/library_version.cpp")
target_include_directories(hbacore PUBLIC "${CMAKE_SOURCE_DIR}")
find_library(HBAAPI_LIBRARY NAMES HBAAPI REQUIRED)
find_package(Threads REQUIRED)
# The crypt library is loaded when a password is first checked (core/PasswordHash.cpp).
target_link_libraries(hbacore PUBLIC zarudevo ${HBAAPI_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})
# The library finds the adapter library beside itself. Never plain
# -Bsymbolic: the program's CoreMalloc/CoreLogMessage must win inside its
# process. References within the library, to its functions and its data, are
# bound when it is linked, except to what a program may define instead (the
# list). Nothing outside reaches its data by copy relocation (every object is
# built position-independent), so its own data need no look-up.
target_link_options(hbacore PRIVATE ${HBA_CXX_RUNTIME_LIB} -Wl,--no-as-needed -Wl,-O1 ${HBA_PACKED_RELOCS}
  "-Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/hbacore-interposable.list")
set_property(TARGET hbacore APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/hbacore-interposable.list")
set_target_properties(hbacore PROPERTIES OUTPUT_NAME hbacore
  BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")

# The plug-in's units, shared by the program and its tests.
add_library(hbaplugin_objs OBJECT "${CMAKE_SOURCE_DIR}/plugin/runtime/plugin_version.cpp")
target_include_directories(hbaplugin_objs PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(hbaplugin_objs PUBLIC hbacore)

add_executable(hbaplugin "${CMAKE_SOURCE_DIR}/plugin/runtime/main.cpp")
target_link_libraries(hbaplugin PRIVATE hbaplugin_objs hbacore)
# Where the C++ runtime is the shared one (sanitizer and fuzz trees), it comes
# first among the program's libraries, so that the symbol look-ups of its own
# relocations find it first in the process's search order. The program
# exports only what the libraries bind to (the list).
target_link_options(hbaplugin PRIVATE -Wl,--no-as-needed ${HBA_CXX_RUNTIME_PROGRAM} -Wl,-O1 ${HBA_PACKED_RELOCS}
  "-Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/hbaplugin-exports.list")
set_property(TARGET hbaplugin APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/hbaplugin-exports.list")
set_target_properties(hbaplugin PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${HBA_STAGE_DIR}/bin"
  BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/../lib64")
