# Writes the version script that limits what app.so exports to what app_modules.so takes from it: the
# symbols the modules' archives and objects leave undefined, and the engine's entry points. Run as
#   cmake -DNM=… -DOUT=… -DINPUTS="a|b|…" -P AppExports.cmake
# Names the modules take from Qt or the system are in the list too: they match nothing of app.so's own.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
execute_process(COMMAND ${NM} --undefined-only --format=posix ${INPUTS}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "nm failed: ${error}")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n:]+ [Uw]" entries "${listing}")
set(names quenridge_app_main quenridge_app_prepare)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\n?([^ ]+) .*$" "\\1" name "${entry}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names ";\n    " body)
file(WRITE "${OUT}.new" "{\n  global:\n    ${body};\n  local: *;\n};\n")
configure_file("${OUT}.new" "${OUT}" COPYONLY) # unchanged content leaves app.so linked as it is
