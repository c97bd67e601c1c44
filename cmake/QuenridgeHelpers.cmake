# Shared precompiled headers. Each is built once, in an object library of its own, and reused by every
# target that asks for it, so a library or test program costs no header build of its own:
#   quenridge_pch_core     Qt Core and Network, Boost.JSON, QCoro (targets that show nothing)
#   quenridge_pch_widgets  the core one plus the common Qt Widgets headers
#   test_pch               the widgets one plus Qt Test (tests/CMakeLists.txt, every test program)
set(QUENRIDGE_PCH_DIR ${CMAKE_CURRENT_LIST_DIR})

# GCC uses a precompiled header only where every macro it was built with is defined alike, so each
# header comes with <name>_usage: the definitions and include folders of the libraries it was built
# against, without linking them.
function(quenridge_pch_library name header)
  add_library(${name}_usage INTERFACE)
  target_include_directories(${name}_usage INTERFACE ${QUENRIDGE_PCH_DIR})
  foreach(lib IN LISTS ARGN)
    target_compile_definitions(${name}_usage INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    target_include_directories(${name}_usage SYSTEM INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  add_library(${name} OBJECT ${QUENRIDGE_PCH_DIR}/pch_anchor.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} ${name}_usage)
  # Named as "header", not by its path: the generated wrapper is then the same in every clone folder,
  # and ccache shares the header between clones.
  target_precompile_headers(${name} PRIVATE "\"${header}\"")
endfunction()

quenridge_pch_library(quenridge_pch_core pch_core.h
  Qt6::Core Qt6::Network Boost::json Boost::container QCoro6::Core)
quenridge_pch_library(quenridge_pch_widgets pch_widgets.h
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Boost::json Boost::container QCoro6::Core)

# Whether <target> links Qt6::Widgets, directly or through the libraries it links.
function(_quenridge_links_widgets target result)
  set(pending ${target})
  set(seen "")
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL "Qt6::Widgets")
      set(found TRUE)
      break()
    endif()
    set(links "")
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      # Drop generator-expression wrappers such as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "NOTFOUND$" AND TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(_quenridge_pch_apply target variant)
  if(variant STREQUAL "AUTO")
    _quenridge_links_widgets(${target} widgets)
    if(widgets)
      set(variant WIDGETS)
    else()
      set(variant CORE)
    endif()
  endif()
  string(TOLOWER ${variant} variant)
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM quenridge_pch_${variant})
  # The PCH target must be built before the units that include its header.
  add_dependencies(${target} quenridge_pch_${variant})
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:quenridge_pch_${variant}_usage>)
endfunction()

# quenridge_pch(<target> [CORE|WIDGETS])
# Gives <target> a shared precompiled header. Without a keyword the choice waits until every target is
# declared: the widgets header if <target> links Qt6::Widgets (directly or through its libraries),
# else the core one.
function(quenridge_pch target)
  set(variant AUTO)
  if(ARGC GREATER 1)
    set(variant ${ARGV1})
  endif()
  if(NOT variant MATCHES "^(AUTO|CORE|WIDGETS)$")
    message(FATAL_ERROR "quenridge_pch(${target} ${variant}): expected CORE or WIDGETS")
  endif()
  # A deferred call reads its arguments when it runs: give it the values now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _quenridge_pch_apply [[${target}]] ${variant})")
endfunction()

# A test program reuses the widgets test header when it links Qt6::Widgets, else the core one.
function(_quenridge_test_pch_apply target)
  _quenridge_links_widgets(${target} widgets)
  if(widgets)
    set(header test_pch)
  else()
    set(header test_core_pch)
  endif()
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${header})
  add_dependencies(${target} ${header})
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:${header}_usage>)
endfunction()

# quenridge_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One Qt Test executable, registered with CTest and run offscreen.
function(quenridge_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test test_support ${T_LIBS})
  # Suites of the application's libraries get the test world (scratch stores, devserver, sign-in).
  if(T_LIBS MATCHES "(^|;)app_")
    target_link_libraries(${name} PRIVATE test_world)
  endif()
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _quenridge_test_pch_apply [[${name}]])")
  # A test's own class is moc'ed into its source ("tst_x.moc"), so the generated moc unit is mostly empty:
  # loading the precompiled header would be most of its cost.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
