# make uninstall: removes every file that the last make install wrote, as its manifest lists
# them (DESTDIR included), then the guide's folder when nothing else is left in it.
#   cmake -DMANIFEST=build/install/install_manifest.txt -P cmake/Uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing (make install writes it)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endif()
  # The folder of the guide and the licence is drusel's own.
  if(file MATCHES "/DRUSEL\\.DOC$")
    get_filename_component(docdir "${file}" DIRECTORY)
  endif()
endforeach()
if(docdir AND IS_DIRECTORY "${docdir}")
  file(GLOB left "${docdir}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${docdir}")
  endif()
endif()
file(REMOVE "${MANIFEST}")
