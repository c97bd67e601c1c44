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

# quenridge_unity(<target>)
# Compiles <target>'s own C++ sources in batches: one unit includes up to QUENRIDGE_UNITY_BATCH of
# them, so the precompiled header is loaded, and the templates every source uses are instantiated,
# once per batch instead of once per source. A unit names its sources relative to the source root,
# so it reads the same in every clone folder and ccache shares it between clones (CMake's own unity
# build writes absolute paths). Sources are batched by folder, in name order, so that adding a
# source moves few others into another unit. The batches are formed once every fragment has added
# its sources. Names at namespace scope must be unique across a library's sources.
set(QUENRIDGE_UNITY_BATCH 8 CACHE STRING "Sources per compiled unit of the application libraries (1: no batching)")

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
  set(index 0)
  set(content "")
  set(in_unit 0)
  set(units "")
  foreach(relative IN LISTS batchable)
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_unit "${in_unit} + 1")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${relative} TARGET_DIRECTORY ${target}
      PROPERTIES HEADER_FILE_ONLY ON)
    if(in_unit EQUAL QUENRIDGE_UNITY_BATCH)
      list(APPEND units ${unit_dir}/unit_${index}.cpp)
      file(CONFIGURE OUTPUT ${unit_dir}/unit_${index}.cpp CONTENT "${content}")
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_unit 0)
    endif()
  endforeach()
  if(in_unit GREATER 0)
    list(APPEND units ${unit_dir}/unit_${index}.cpp)
    file(CONFIGURE OUTPUT ${unit_dir}/unit_${index}.cpp CONTENT "${content}")
  endif()
  target_sources(${target} PRIVATE ${units})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

function(quenridge_unity target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _quenridge_unity_apply [[${target}]])")
endfunction()
