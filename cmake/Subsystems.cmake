# ostrelan_library(NAME DIR [EXCLUDE files...] [DEPENDS libs...])
# Makes the static library ostrelan_NAME from the .cpp files directly in DIR
# (an interface library while the directory has none yet).
function(ostrelan_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${ex})
  endforeach()
  set(deps)
  foreach(d ${ARG_DEPENDS})
    list(APPEND deps ostrelan_${d})
  endforeach()
  if(sources)
    add_library(ostrelan_${name} STATIC ${sources})
    target_include_directories(ostrelan_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(ostrelan_${name} PUBLIC ${deps})
  else()
    add_library(ostrelan_${name} INTERFACE)
    target_include_directories(ostrelan_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(ostrelan_${name} INTERFACE ${deps})
  endif()
endfunction()

# ostrelan_test_dir(DIR LIBS...) makes a GoogleTest executable from tests/DIR/*.cpp (only the
# files directly in DIR), linked with the named subsystem libraries. DIR mirrors the source
# folder it tests (tests/spreadma/data tests spreadma/data); the executable is named after DIR
# with "/" as "_" (spreadma_data_tests).
function(ostrelan_test_dir dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(libs)
  foreach(l ${ARGN})
    list(APPEND libs ostrelan_${l})
  endforeach()
  string(REPLACE "/" "_" name "${dir}")
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${libs} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    OSTRELAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" OSTRELAN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # One test per GoogleTest suite, NAME.Suite (spreadma_data.TableCsv), listed after each build:
  # a suite's cases run in one process, so the quick set does not pay a start for every case.
  # (`ctest -R TableCsv` runs a suite; the program's --gtest_filter picks single cases.)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name}_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}_tests> -D PREFIX=${name}
            -D OUT=${suites} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=300
            -P ${CMAKE_SOURCE_DIR}/cmake/gtest_suites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include} "if(EXISTS [=[${suites}]=])\n  include([=[${suites}]=])\nelse()\n"
                        "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
