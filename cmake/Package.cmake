# What a program outside the tree links, and the install rules.
#
# qorvel::framework  the component framework with the whole platform layer (the X11 presenter too)
# qorvel::skin       the above with the whole skinning library and its compiled-in resources
#
# Both exist the same way whether this project was added with add_subdirectory or found with
# find_package(Qorvel CONFIG) after an install. Qorvel_SKINS_DIR names the folder of our skins
# (Daylight and Nightfall as packed files): the source tree's, or the installed one. The diagnostic
# skin is the tests' and tools' instrument: it stays in the source tree and is not installed.
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

add_library(qorvel_package_framework INTERFACE)
target_link_libraries(qorvel_package_framework INTERFACE qorvel_framework qorvel_platform)
# The headers are C++20: a program that links the library compiles as C++20 at least.
target_compile_features(qorvel_package_framework INTERFACE cxx_std_20)
set_target_properties(qorvel_package_framework PROPERTIES EXPORT_NAME framework)
add_library(qorvel::framework ALIAS qorvel_package_framework)

add_library(qorvel_package_skin INTERFACE)
target_link_libraries(qorvel_package_skin INTERFACE qorvel_skin qorvel_package_framework)
set_target_properties(qorvel_package_skin PROPERTIES EXPORT_NAME skin)
add_library(qorvel::skin ALIAS qorvel_package_skin)

set(Qorvel_SKINS_DIR "${QORVEL_SOURCE_ROOT}/resources/skins" CACHE INTERNAL
    "Folder of the library's skins (Daylight.tsz, Nightfall.tsz)")

if(NOT QORVEL_INSTALL)
  return()
endif()

set(QORVEL_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Qorvel")
set(QORVEL_INSTALL_SKINSDIR "${CMAKE_INSTALL_DATADIR}/qorvel/skins")

# Every library a program links through the umbrella targets, lowest layer first.
set(_targets "")
foreach(t qorvel_platform_sys qorvel_platform_gdi qorvel_platform_win qorvel_platform_controls
          qorvel_platform_x11 qorvel_platform_shell qorvel_platform
          qorvel_framework_rtl qorvel_framework_graphics qorvel_framework_vcl qorvel_framework
          qorvel_skin_resources_data qorvel_skin_resources
          qorvel_skin_core qorvel_skin_graphics qorvel_skin_forms qorvel_skin_windows qorvel_skin_controls
          qorvel_skin_compound qorvel_skin qorvel_package_framework qorvel_package_skin)
  if(TARGET ${t})
    list(APPEND _targets ${t})
  endif()
endforeach()
install(TARGETS ${_targets} EXPORT QorvelTargets
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(EXPORT QorvelTargets NAMESPACE qorvel:: DESTINATION "${QORVEL_INSTALL_CMAKEDIR}")

# The headers, as they are included in the tree.
foreach(dir platform framework skin)
  install(DIRECTORY "${QORVEL_SOURCE_ROOT}/${dir}" DESTINATION "${QORVEL_INSTALL_INCLUDEDIR}"
          FILES_MATCHING PATTERN "*.h")
endforeach()
# The API reference (cmake/Docs.cmake), when `cmake --build <build> --target docs` wrote it.
install(DIRECTORY "${QORVEL_DOCS_OUTPUT}/html/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/html" OPTIONAL)

# Our skins, where a program that keeps the skin manager's default folder finds them through the
# XDG data folders (<prefix>/share/qorvel/skins).
install(FILES "${QORVEL_SOURCE_ROOT}/resources/skins/Daylight.tsz" "${QORVEL_SOURCE_ROOT}/resources/skins/Nightfall.tsz"
        DESTINATION "${QORVEL_INSTALL_SKINSDIR}")

configure_package_config_file("${QORVEL_SOURCE_ROOT}/cmake/QorvelConfig.cmake.in"
                              "${QORVEL_BINARY_ROOT}/package/QorvelConfig.cmake"
                              INSTALL_DESTINATION "${QORVEL_INSTALL_CMAKEDIR}"
                              PATH_VARS QORVEL_INSTALL_SKINSDIR QORVEL_INSTALL_INCLUDEDIR)
write_basic_package_version_file("${QORVEL_BINARY_ROOT}/package/QorvelConfigVersion.cmake"
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES "${QORVEL_BINARY_ROOT}/package/QorvelConfig.cmake"
              "${QORVEL_BINARY_ROOT}/package/QorvelConfigVersion.cmake"
        DESTINATION "${QORVEL_INSTALL_CMAKEDIR}")

# A pkg-config file for builds without CMake: the static libraries in link order, the resource
# library whole (it registers its data from static constructors), and the system libraries.
# The file names its prefix relative to its own folder, so an install into any prefix works.
set(_pc_libs "-Wl,--whole-archive -lqorvel_skin_resources_data -Wl,--no-whole-archive -Wl,--start-group")
foreach(t IN LISTS _targets)
  get_target_property(_type ${t} TYPE)
  if(_type STREQUAL "STATIC_LIBRARY" AND NOT t STREQUAL "qorvel_skin_resources_data")
    string(APPEND _pc_libs " -l${t}")
  endif()
endforeach()
string(APPEND _pc_libs " -Wl,--end-group")
file(RELATIVE_PATH _pc_up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
string(REGEX REPLACE "/$" "" _pc_up "${_pc_up}")
configure_file("${QORVEL_SOURCE_ROOT}/cmake/qorvel.pc.in" "${QORVEL_BINARY_ROOT}/package/qorvel.pc" @ONLY)
install(FILES "${QORVEL_BINARY_ROOT}/package/qorvel.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
