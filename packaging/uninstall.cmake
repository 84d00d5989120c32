# cmake -DMANIFEST=<tree>/install_manifest.txt -P uninstall.cmake (make uninstall): removes
# every file that `cmake --install` (make install) listed in MANIFEST, then, once they are
# empty, the folders that make install made (install_folders.txt beside MANIFEST, written by
# install.cmake) and those of ORVU's documents (.../share/doc/orvu and the samples folder in
# it), then the two lists. Folders that were there before, such as PREFIX/bin, stay: other
# programs may be there.
if(NOT DEFINED MANIFEST)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=<build tree>/install_manifest.txt -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
if(NOT EXISTS ${MANIFEST})
  message(FATAL_ERROR "${MANIFEST} is not there: nothing was installed from this build tree "
                      "(or it was removed already)")
endif()

file(STRINGS ${MANIFEST} installed)
set(folders)
set(failed)
foreach(file IN LISTS installed)
  if(IS_SYMLINK ${file} OR EXISTS ${file})
    message(STATUS "Removing ${file}")
    file(REMOVE ${file})
    if(IS_SYMLINK ${file} OR EXISTS ${file})
      list(APPEND failed ${file})
    endif()
  else()
    message(STATUS "Gone already: ${file}")
  endif()
  # The folders of ORVU's documents, deepest first below.
  get_filename_component(folder ${file} DIRECTORY)
  while(folder MATCHES "/share/doc/orvu(/|$)")
    list(APPEND folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
if(failed)
  list(JOIN failed "\n  " failed)
  message(FATAL_ERROR "These could not be removed (run make uninstall as the user who "
                      "installed them):\n  ${failed}")
endif()

get_filename_component(tree ${MANIFEST} DIRECTORY)
set(folder_list ${tree}/install_folders.txt)
if(EXISTS ${folder_list})
  file(STRINGS ${folder_list} made)
  list(APPEND folders ${made})
endif()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB left ${folder}/*)
  if(IS_DIRECTORY ${folder} AND NOT left)
    message(STATUS "Removing the folder ${folder}")
    file(REMOVE_RECURSE ${folder})
  endif()
endforeach()
file(REMOVE ${MANIFEST} ${folder_list})
