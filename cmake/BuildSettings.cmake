# Settings of the build, compiled into one header. scripts/run.sh points them at the local devserver.
set(QUENRIDGE_DEFAULT_LINK "http://127.0.0.1:8080/" CACHE STRING "Tenant base address used before any sign-in (ends with /)")
set(QUENRIDGE_DOMAIN_LIST_URL "http://127.0.0.1:8080/domains.txt" CACHE STRING "Address of the plain-text list of tenant base addresses")
set(QUENRIDGE_DEV_SERVER_LINK "" CACHE STRING "Development tenant server tried after the domain list (ends with /); empty: none")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
