# The layers of src/: each folder is a static library that names the layers it builds on. A
# layer's headers are reached only through an include root that holds its own folder, and it
# sees the roots of the layers it links, so an include against the layering fails to build.
#
#   document <- page <- {terminal, author, browser} <- program, and browser -> terminal
#
# Every .cpp file of a folder belongs to that folder's library (src/program/main.cpp is the
# executable's own), so a new file lands in the layer whose folder holds it.
#
# Before including this file set DRUSEL_ROOT (the source tree) and DRUSEL_LAYER_PREFIX (the
# libraries' name prefix).

function(drusel_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${DRUSEL_ROOT}/src/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/program/main\\.cpp$")
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${DRUSEL_ROOT}/src/${name} ${root}/${name} SYMBOLIC)
  endif()
  set(target ${DRUSEL_LAYER_PREFIX}${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  foreach(dependency ${LAYER_DEPENDS})
    target_link_libraries(${target} PUBLIC ${DRUSEL_LAYER_PREFIX}${dependency})
  endforeach()
endfunction()

drusel_layer(document)
drusel_layer(page DEPENDS document)
drusel_layer(terminal DEPENDS page)
drusel_layer(author DEPENDS page document)
drusel_layer(browser DEPENDS page document terminal)
drusel_layer(program DEPENDS browser author terminal page document)
target_compile_definitions(${DRUSEL_LAYER_PREFIX}program PUBLIC DRUSEL_VERSION="${DRUSEL_VERSION}")
# Where the guide is installed relative to the program, named to the user who runs drusel
# with no DRUSEL.DOC at hand: found from the program's own folder, so that any prefix and a
# tree moved elsewhere hold.
include(GNUInstallDirs)
file(RELATIVE_PATH DRUSEL_GUIDE_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DOCDIR}/DRUSEL.DOC)
target_compile_definitions(${DRUSEL_LAYER_PREFIX}program PRIVATE
                           DRUSEL_GUIDE_FROM_PROGRAM="${DRUSEL_GUIDE_FROM_PROGRAM}")
