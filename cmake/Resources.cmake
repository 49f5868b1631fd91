# Resources compiled into programs (see resources/README.md).
#
# qorvel_add_resources(<target> DIR <folder> [STRINGS_DIR <folder>])
#   Compiles every *.form below a folder named forms, every file below rcdata, *.bmp below
#   bitmaps, *.ico below icons and *.txt below strings (such folders may sit at any depth of
#   <folder>, e.g. resources/skin/rcdata) into the link target <target>; linking it registers every resource at start-up. Files in
#   STRINGS_DIR replace the string tables of the same name (translations) or add new ones.
#
# qorvel_resources: the program's resources from resources/ (QORVEL_STRINGS_DIR: translations).
include_guard(GLOBAL)

set(QORVEL_STRINGS_DIR "" CACHE PATH "Folder of translated string tables that replace resources/strings/*.txt")

if(NOT TARGET qorvel_rescomp)
  add_executable(qorvel_rescomp "${QORVEL_SOURCE_ROOT}/tools/rescomp/rescomp.cpp")
  target_compile_options(qorvel_rescomp PRIVATE ${QORVEL_WARNINGS})
endif()

function(qorvel_add_resources target)
  cmake_parse_arguments(ARG "" "DIR;STRINGS_DIR" "" ${ARGN})
  get_filename_component(_dir "${ARG_DIR}" ABSOLUTE)
  set(_manifest "")
  set(_deps "")
  set(_tables "")
  # Every file below a folder named forms, rcdata, bitmaps, icons or strings (at any depth).
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${_dir}/*")
  list(SORT _all)
  foreach(f IN LISTS _all)
    file(RELATIVE_PATH _rel "${_dir}" "${f}")
    string(REPLACE "/" ";" _parts "${_rel}")
    list(POP_BACK _parts _file)
    set(_kind "")
    foreach(p IN LISTS _parts)
      if(p STREQUAL "forms")
        set(_kind form)
      elseif(p STREQUAL "rcdata")
        set(_kind rcdata)
      elseif(p STREQUAL "bitmaps")
        set(_kind bitmap)
      elseif(p STREQUAL "icons")
        set(_kind icon)
      elseif(p STREQUAL "strings")
        set(_kind strings)
      endif()
    endforeach()
    get_filename_component(_ext "${f}" LAST_EXT)
    string(TOLOWER "${_ext}" _ext)
    if(_kind STREQUAL "form" AND NOT _ext STREQUAL ".form")
      continue()
    elseif(_kind STREQUAL "bitmap" AND NOT _ext STREQUAL ".bmp")
      continue()
    elseif(_kind STREQUAL "icon" AND NOT _ext STREQUAL ".ico")
      continue()
    elseif(_kind STREQUAL "strings")
      if(_ext STREQUAL ".txt")
        list(APPEND _tables "${f}")
      endif()
      continue()
    elseif(_kind STREQUAL "")
      continue()
    endif()
    get_filename_component(_name "${f}" NAME_WE)
    file(RELATIVE_PATH _shown "${QORVEL_SOURCE_ROOT}" "${f}")
    string(APPEND _manifest "${_kind}\t${_name}\t${f}\t${_shown}\n")
    list(APPEND _deps "${f}")
  endforeach()
  # String tables, with replacements by file name.
  set(_chosen "")
  foreach(f IN LISTS _tables)
    get_filename_component(_n "${f}" NAME)
    set(_pick "${f}")
    if(ARG_STRINGS_DIR AND EXISTS "${ARG_STRINGS_DIR}/${_n}")
      set(_pick "${ARG_STRINGS_DIR}/${_n}")
    endif()
    list(APPEND _chosen "${_pick}")
  endforeach()
  if(ARG_STRINGS_DIR)
    file(GLOB _extra CONFIGURE_DEPENDS "${ARG_STRINGS_DIR}/*.txt")
    foreach(f IN LISTS _extra)
      get_filename_component(_n "${f}" NAME)
      set(_known FALSE)
      foreach(t IN LISTS _tables)
        get_filename_component(_tn "${t}" NAME)
        if(_tn STREQUAL _n)
          set(_known TRUE)
        endif()
      endforeach()
      if(NOT _known)
        list(APPEND _chosen "${f}")
      endif()
    endforeach()
  endif()
  foreach(f IN LISTS _chosen)
    get_filename_component(_name "${f}" NAME_WE)
    string(APPEND _manifest "strings\t${_name}\t${f}\t${f}\n")
    list(APPEND _deps "${f}")
  endforeach()

  set(_gen "${QORVEL_BINARY_ROOT}/generated/resources/${target}")
  file(GENERATE OUTPUT "${_gen}/manifest.txt" CONTENT "${_manifest}")
  add_custom_command(
    OUTPUT "${_gen}/resources.cpp"
    COMMAND qorvel_rescomp "${_gen}/manifest.txt" "${_gen}/resources.cpp"
    DEPENDS qorvel_rescomp "${_gen}/manifest.txt" ${_deps}
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  add_library(${target}_data STATIC "${_gen}/resources.cpp")
  target_link_libraries(${target}_data PUBLIC qorvel_platform_sys)
  target_include_directories(${target}_data PUBLIC "$<BUILD_INTERFACE:${QORVEL_SOURCE_ROOT}>"
                             "$<INSTALL_INTERFACE:${QORVEL_INSTALL_INCLUDEDIR}>")
  # The data registers itself from static constructors: keep every object of the archive.
  add_library(${target} INTERFACE)
  # Installed, the data library is an imported target of the package's namespace (cmake/Package.cmake).
  target_link_libraries(${target} INTERFACE "$<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_data>>"
                        "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,qorvel::${target}_data>>")
endfunction()

if(NOT TARGET qorvel_resources)
  qorvel_add_resources(qorvel_resources DIR "${QORVEL_SOURCE_ROOT}/resources" STRINGS_DIR "${QORVEL_STRINGS_DIR}")
endif()
