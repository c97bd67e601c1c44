# Shared precompiled header for every target that uses Qt Widgets, Qt Network and Boost.JSON.
set(QUENRIDGE_PCH ${CMAKE_CURRENT_LIST_DIR}/pch.h)

function(quenridge_pch target)
  target_precompile_headers(${target} PRIVATE ${QUENRIDGE_PCH})
endfunction()

# quenridge_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One Qt Test executable, registered with CTest and run offscreen.
function(quenridge_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test test_support ${T_LIBS})
  target_precompile_headers(${name} REUSE_FROM test_pch)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
