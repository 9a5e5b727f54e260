# Helpers for the test folders.
find_package(GTest REQUIRED)

set(HBA_TEST_BIN_DIR "${CMAKE_BINARY_DIR}/tests-bin")
set(HBA_SANDBOX_SCRIPT "${CMAKE_SOURCE_DIR}/tests/support/hba-sandbox")
set(HBA_SANDBOX_WORK "${CMAKE_BINARY_DIR}/sandbox-work")
# Every test program runs with an /etc/hba.conf of its own (see the script).
set(HBA_UNIT_HOST "${CMAKE_SOURCE_DIR}/tests/support/unit-host")

# Support code every test may use (sandbox runner, fleet writer, fixtures).
add_library(hba_test_support STATIC
  "${CMAKE_SOURCE_DIR}/tests/support/sandbox.cpp")
file(GLOB HBA_FIXTURE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fixtures/*.cpp")
target_sources(hba_test_support PRIVATE ${HBA_FIXTURE_SOURCES})
target_include_directories(hba_test_support PUBLIC "${CMAKE_SOURCE_DIR}")
target_compile_definitions(hba_test_support PUBLIC
  HBA_STAGE_DIR="${HBA_STAGE_DIR}"
  HBA_SANDBOX_SCRIPT="${HBA_SANDBOX_SCRIPT}"
  HBA_SANDBOX_WORK="${HBA_SANDBOX_WORK}"
  HBA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  HBA_TEST_BIN_DIR="${HBA_TEST_BIN_DIR}")
target_link_libraries(hba_test_support PUBLIC GTest::gtest zarudevo_images)

# hba_unit_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#               [SHARDS <suffix> <gtest-filter> ...])
# A GoogleTest program registered with CTest. LIBS defaults to hbacore.
# With SHARDS the program is registered once per shard, as <name>_<suffix>
# running the tests its filter names (the shards run beside each other).
function(hba_unit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;SHARDS" ${ARGN})
  if(NOT T_LIBS)
    set(T_LIBS hbacore)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} hba_test_support GTest::gtest_main GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${HBA_TEST_BIN_DIR}"
    BUILD_RPATH "${HBA_STAGE_DIR}/lib64")
  set(tests)
  if(T_SHARDS)
    while(T_SHARDS)
      list(POP_FRONT T_SHARDS suffix filter)
      add_test(NAME ${T_NAME}_${suffix} COMMAND "${HBA_UNIT_HOST}" --private "${HBA_STAGE_DIR}/tmp" $<TARGET_FILE:${T_NAME}>
        --gtest_filter=${filter})
      list(APPEND tests ${T_NAME}_${suffix})
    endwhile()
  else()
    add_test(NAME ${T_NAME} COMMAND "${HBA_UNIT_HOST}" --private "${HBA_STAGE_DIR}/tmp" $<TARGET_FILE:${T_NAME}>)
    set(tests ${T_NAME})
  endif()
  set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}")
  # Costlier tests start first (see tests/CMakeLists.txt).
  if(DEFINED HBA_TEST_COST_${T_NAME})
    set_tests_properties(${tests} PROPERTIES COST ${HBA_TEST_COST_${T_NAME}})
  elseif("e2e" IN_LIST T_LABELS)
    set_tests_properties(${tests} PROPERTIES COST 5)
  endif()
  # The staged program and data must exist before any test runs.
  add_dependencies(${T_NAME} hbaplugin)
endfunction()
