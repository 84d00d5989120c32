# cmake -DTREE=<build tree> -DPREFIX=<prefix> -P install.cmake (make install), with DESTDIR in
# the environment for a staged install: installs what the tree holds (cmake --install --strip),
# and first notes in TREE/install_folders.txt every folder that the install is about to make, so
# that make uninstall (uninstall.cmake) takes those away again once they are empty, and leaves
# the ones that were there before. Which folders the install makes is found by installing once
# into a scratch folder: each folder there that is not yet at its place is one it will make.
# Both lists name the files and folders where they are, DESTDIR in front.
if(NOT DEFINED TREE OR NOT DEFINED PREFIX)
  message(FATAL_ERROR "usage: cmake -DTREE=<build tree> -DPREFIX=<prefix> -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)
get_filename_component(TREE "${TREE}" ABSOLUTE)
set(destdir "$ENV{DESTDIR}")
set(list_file ${TREE}/install_folders.txt)

set(probe ${TREE}/install-probe)
file(REMOVE_RECURSE ${probe})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${probe}
                        ${CMAKE_COMMAND} --install ${TREE} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${TREE} could not be installed into the scratch folder ${probe}")
endif()
file(GLOB_RECURSE made LIST_DIRECTORIES true ${probe}/*)
string(LENGTH "${probe}" probe_length)
set(folders)
if(EXISTS ${list_file})
  file(STRINGS ${list_file} folders)
endif()
if(destdir AND NOT IS_DIRECTORY "${destdir}")
  list(APPEND folders "${destdir}")
endif()
foreach(path IN LISTS made)
  if(IS_DIRECTORY ${path})
    string(SUBSTRING "${path}" ${probe_length} -1 place)
    if(NOT IS_DIRECTORY "${destdir}${place}")
      list(APPEND folders "${destdir}${place}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${probe})
list(REMOVE_DUPLICATES folders)
list(JOIN folders "\n" text)
file(WRITE ${list_file} "${text}\n")

execute_process(COMMAND ${CMAKE_COMMAND} --install ${TREE} --prefix ${PREFIX} --strip
                RESULT_VARIABLE failed)
# cmake lists the files it installed without DESTDIR; the list names them where they are, so
# that make uninstall removes the staged files, never those of the same names under PREFIX.
if(destdir AND EXISTS ${TREE}/install_manifest.txt)
  file(STRINGS ${TREE}/install_manifest.txt installed)
  list(TRANSFORM installed PREPEND "${destdir}")
  list(JOIN installed "\n" text)
  file(WRITE ${TREE}/install_manifest.txt "${text}\n")
endif()
if(failed)
  message(FATAL_ERROR "cmake --install ${TREE} failed")
endif()
