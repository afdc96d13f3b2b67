# The install's manifest lists, after the files, the folders that the install made,
# deepest first, so that `xargs rm -dv < install_manifest.txt` leaves none of them behind
# and keeps every folder that was there before. The folders of each destination here are
# looked at before anything is installed; modbias_record_made_folders() at the end of the
# top CMakeLists.txt adds those made since to the manifest.
set(destinations ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1)
install(CODE "set(modbias_install_destinations \"${destinations}\")")
install(CODE [[
  set(modbias_made_folders "")
  foreach(destination IN LISTS modbias_install_destinations)
    if(IS_ABSOLUTE "${destination}")
      set(folder "$ENV{DESTDIR}${destination}")
    else()
      set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
    while(NOT EXISTS "${folder}")
      list(APPEND modbias_made_folders "${folder}")
      cmake_path(GET folder PARENT_PATH parent)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
]])

function(modbias_record_made_folders)
  install(CODE [[
    list(REMOVE_DUPLICATES modbias_made_folders)
    list(SORT modbias_made_folders ORDER DESCENDING)
    foreach(folder IN LISTS modbias_made_folders)
      if(IS_DIRECTORY "${folder}")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}")
      endif()
    endforeach()
  ]])
endfunction()
