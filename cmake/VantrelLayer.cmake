# SPDX-License-Identifier: GPL-3.0-or-later
# vantrel_layer(NAME DEPENDS dep...)
# Declares the library of one source layer (src/NAME): every .cpp in the folder is compiled into
# vantrel_NAME, which others link as vantrel::NAME. Headers are included as "NAME/Header.h".
function(vantrel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target vantrel_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
  add_library(vantrel::${name} ALIAS ${target})
endfunction()

# vantrel_test(NAME LIBS lib...)
# Builds every .cpp of tests/NAME into one GoogleTest program and registers its tests with CTest.
function(vantrel_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vantrel_test_support GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE VANTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # Each test is labelled with its program's layer, so a preset can run some layers' tests only.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
endfunction()
