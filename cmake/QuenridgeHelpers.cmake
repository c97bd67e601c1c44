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

# Whether any of <libraries> is Qt6::Widgets or links it through the libraries it links.
function(_quenridge_libraries_link_widgets result)
  set(pending ${ARGN})
  set(seen "")
  set(found FALSE)
  # Compared as text: a list whose last item ends in -NOTFOUND reads as false in a plain while(pending).
  while(NOT "${pending}" STREQUAL "")
    list(POP_FRONT pending current)
    # Drop generator-expression wrappers such as $<LINK_ONLY:...>.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" current "${current}")
    if(NOT current OR current IN_LIST seen OR NOT TARGET ${current})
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
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    if(interface_links)
      list(APPEND pending ${interface_links})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Whether <target> links Qt6::Widgets, directly or through the libraries it links.
function(_quenridge_links_widgets target result)
  set(libraries "")
  foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${target} ${property})
    if(links)
      list(APPEND libraries ${links})
    endif()
  endforeach()
  _quenridge_libraries_link_widgets(found ${libraries})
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

# quenridge_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                    [INCLUDES <folders...>] [DEFINITIONS <definitions...>] [DEPENDS <targets...>]
#                    [STANDALONE] [PARTS <part>:<function>,<function>... ...])
# One Qt Test suite, registered with CTest as <name> and run offscreen. The suites of one fragment
# (tests/cmake/<area>.cmake) share a program, tests_<area>, and its compiled units (see
# quenridge_test_programs): a suite ends with QUENRIDGE_TEST_MAIN (tests/support/test_main.h) in
# place of QTEST_MAIN. INCLUDES and DEPENDS apply to the whole program; a source with DEFINITIONS is
# compiled on its own. A STANDALONE suite has a main function of its own and a program of its own.
# With PARTS a suite's test functions run as one CTest test a part, <name>_<part>, each with its own
# time-out; a function may name one data row, <function>:<row>.
function(quenridge_add_test name)
  cmake_parse_arguments(T "STANDALONE" "" "SOURCES;LIBS;LABELS;INCLUDES;DEFINITIONS;DEPENDS;PARTS" ${ARGN})
  set(libs Qt6::Test test_support ${T_LIBS})
  # Suites of the application's libraries get the test world (scratch stores, devserver, sign-in).
  if(T_LIBS MATCHES "(^|;)app_")
    list(APPEND libs test_world)
  endif()
  set(sources "")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND sources ${path})
  endforeach()
  if(T_DEFINITIONS)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.cpp$")
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${T_DEFINITIONS})
      endif()
    endforeach()
  endif()
  if(T_STANDALONE)
    _quenridge_test_program(${name} "${sources}" "${libs}" "${T_INCLUDES}" "${T_DEPENDS}" FALSE)
    _quenridge_add_parts(${name} ${name} "${T_LABELS}" "" "${T_PARTS}")
  else()
    get_filename_component(area ${CMAKE_CURRENT_LIST_FILE} NAME_WE)
    if(area STREQUAL "CMakeLists")
      set(area base)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUENRIDGE_TEST_AREAS ${area})
    set_property(GLOBAL APPEND PROPERTY QUENRIDGE_TEST_AREA_${area} ${name})
    foreach(field IN ITEMS sources libs)
      set_property(GLOBAL PROPERTY QUENRIDGE_SUITE_${name}_${field} "${${field}}")
    endforeach()
    foreach(field IN ITEMS INCLUDES DEPENDS LABELS PARTS)
      string(TOLOWER ${field} key)
      set_property(GLOBAL PROPERTY QUENRIDGE_SUITE_${name}_${key} "${T_${field}}")
    endforeach()
  endif()
endfunction()

# <suite> as one CTest test, or one a part (quenridge_add_test's PARTS): <program> [<first>] <functions>.
function(_quenridge_add_parts suite program labels first parts)
  if(NOT parts)
    _quenridge_add_suite(${suite} ${program} "${labels}" ${first})
    return()
  endif()
  set(run "")
  foreach(part IN LISTS parts)
    string(FIND "${part}" ":" colon)
    string(SUBSTRING "${part}" 0 ${colon} part_name)
    math(EXPR after "${colon} + 1")
    string(SUBSTRING "${part}" ${after} -1 functions)
    string(REPLACE "," ";" functions "${functions}")
    _quenridge_add_suite(${suite}_${part_name} ${program} "${labels}" ${first} ${functions})
    list(APPEND run ${functions})
  endforeach()
  # A function or data row no part names fails <suite>_parts.
  list(JOIN run "|" run)
  add_test(NAME ${suite}_parts COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${program}> -D SUITE=${first}
    -D "RUN=${run}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuenridgeTestParts.cmake)
  set_tests_properties(${suite}_parts PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1${QUENRIDGE_TEST_ENVIRONMENT}"
    TIMEOUT 300)
endfunction()

# Any further arguments are what the test runs: the suite's name in an area program, and the test
# functions of a part. QUENRIDGE_TEST_ENVIRONMENT, where the caller sets it (";<name>=<value>..."), is
# added to the test's environment.
function(_quenridge_add_suite name program labels)
  if(ARGN)
    add_test(NAME ${name} COMMAND ${program} ${ARGN})
  elseif(program STREQUAL name)
    add_test(NAME ${name} COMMAND ${program})
  else()
    add_test(NAME ${name} COMMAND ${program} ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1${QUENRIDGE_TEST_ENVIRONMENT}"
    TIMEOUT 300)
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

function(_quenridge_test_program program sources libs includes depends batched)
  add_executable(${program} ${sources})
  target_link_libraries(${program} PRIVATE ${libs})
  if(includes)
    target_include_directories(${program} PRIVATE ${includes})
  endif()
  if(depends)
    add_dependencies(${program} ${depends})
  endif()
  _quenridge_test_pch_apply(${program})
  # A suite's own class is moc'ed into its source ("tst_x.moc"), so the generated moc unit is mostly
  # empty: loading the precompiled header would be most of its cost.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${program}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${program} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(batched)
    _quenridge_unity_apply(${program})
  endif()
endfunction()

# quenridge_test_programs()
# Builds one program per area from the suites quenridge_add_test declared, called once all are
# declared. An area's suites that show no widgets get a program of their own (tests_<area>_core), so
# that the data layer's suites still link no widgets. A program's sources are compiled in batches,
# as the application libraries' are: names at namespace scope must be unique across an area's suites.
function(quenridge_test_programs)
  get_property(areas GLOBAL PROPERTY QUENRIDGE_TEST_AREAS)
  list(REMOVE_DUPLICATES areas)
  foreach(area IN LISTS areas)
    get_property(suites GLOBAL PROPERTY QUENRIDGE_TEST_AREA_${area})
    set(core_suites "")
    set(widget_suites "")
    foreach(suite IN LISTS suites)
      get_property(libs GLOBAL PROPERTY QUENRIDGE_SUITE_${suite}_libs)
      _quenridge_libraries_link_widgets(widgets ${libs})
      if(widgets)
        list(APPEND widget_suites ${suite})
      else()
        list(APPEND core_suites ${suite})
      endif()
    endforeach()
    foreach(kind IN ITEMS widget core)
      if(NOT ${kind}_suites)
        continue()
      endif()
      set(program tests_${area})
      if(kind STREQUAL "core" AND widget_suites)
        set(program tests_${area}_core)
      endif()
      set(sources "")
      set(libs "")
      set(includes "")
      set(depends "")
      foreach(suite IN LISTS ${kind}_suites)
        foreach(field IN ITEMS sources libs includes depends)
          get_property(value GLOBAL PROPERTY QUENRIDGE_SUITE_${suite}_${field})
          list(APPEND ${field} ${value})
        endforeach()
        get_property(labels GLOBAL PROPERTY QUENRIDGE_SUITE_${suite}_labels)
        get_property(parts GLOBAL PROPERTY QUENRIDGE_SUITE_${suite}_parts)
        _quenridge_add_parts(${suite} ${program} "${labels}" "${suite}" "${parts}")
      endforeach()
      foreach(field IN ITEMS sources libs includes depends)
        list(REMOVE_DUPLICATES ${field})
      endforeach()
      _quenridge_test_program(${program} "${sources}" "${libs}" "${includes}" "${depends}" TRUE)
    endforeach()
  endforeach()
endfunction()

# quenridge_unity(<target>)
# Compiles <target>'s own C++ sources in batches: one unit includes about QUENRIDGE_UNITY_BATCH of
# them, so the precompiled header is loaded, and the templates every source uses are instantiated,
# once per batch instead of once per source. A unit names its sources relative to the source root,
# so it reads the same in every clone folder and ccache shares it between clones (CMake's own unity
# build writes absolute paths). Sources go in name order, and a unit ends where a source's own name
# says so (a hash of its path), not after a count: adding or removing a source changes only its own
# unit, whose file is named after its first source, and every other unit stays as it was for
# ccache. The batches are formed once every fragment has added its sources. Names at namespace scope
# must be unique across a unit's sources.
set(QUENRIDGE_UNITY_BATCH 8 CACHE STRING "Sources per compiled unit of the application libraries (1: no batching)")

function(_quenridge_unity_flush unit_dir first content units_var)
  string(MD5 hash ${first})
  string(SUBSTRING ${hash} 0 10 hash)
  set(unit ${unit_dir}/unit_${hash}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
  set(${units_var} ${${units_var}} ${unit} PARENT_SCOPE)
endfunction()

function(_quenridge_unity_apply target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "^${CMAKE_SOURCE_DIR}/")
      continue() # generated: moc, rcc, configured files
    endif()
    # A source with settings of its own is compiled alone.
    set(own "")
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(NOT own)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      list(APPEND batchable ${relative})
    endif()
  endforeach()
  list(SORT batchable)
  list(LENGTH batchable count)
  if(count LESS 2 OR QUENRIDGE_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unit_dir ${binary_dir}/${target}_units)
  math(EXPR longest "${QUENRIDGE_UNITY_BATCH} * 2")
  set(content "")
  set(first "")
  set(in_unit 0)
  set(units "")
  foreach(relative IN LISTS batchable)
    # One source in QUENRIDGE_UNITY_BATCH starts a unit, chosen by its path alone; a unit never
    # grows past twice the batch.
    string(MD5 hash ${relative})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR starts "0x${hash} % ${QUENRIDGE_UNITY_BATCH}")
    if(in_unit GREATER 0 AND (starts EQUAL 0 OR in_unit EQUAL longest))
      _quenridge_unity_flush(${unit_dir} ${first} "${content}" units)
      set(content "")
      set(in_unit 0)
    endif()
    if(in_unit EQUAL 0)
      set(first ${relative})
    endif()
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_unit "${in_unit} + 1")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${relative} TARGET_DIRECTORY ${target}
      PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  if(in_unit GREATER 0)
    _quenridge_unity_flush(${unit_dir} ${first} "${content}" units)
  endif()
  # Units of an earlier configuration that no longer exist are removed, so that no stale one lingers.
  file(GLOB old ${unit_dir}/unit_*.cpp)
  foreach(unit IN LISTS old)
    if(NOT unit IN_LIST units)
      file(REMOVE ${unit})
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${units})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

function(quenridge_unity target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _quenridge_unity_apply [[${target}]])")
endfunction()
