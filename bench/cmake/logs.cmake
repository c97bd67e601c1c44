# The log export packing 40 files of 5 MB: the peak resident memory it adds, against whole files read
# into memory and copied for libzip.
add_executable(log_export_bench ${CMAKE_CURRENT_LIST_DIR}/../log_export_bench.cpp)
target_link_libraries(log_export_bench PRIVATE app_shell PkgConfig::LIBZIP)
