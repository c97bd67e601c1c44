# The module libraries, one per module subsystem. Each links the shell (and through it the core) and
# nothing of another module: a module opens another module's screens by route name only. A module's
# sources are added by its own fragments under app/cmake/ (target_sources(app_<module> ...)), its tests
# live under tests/modules/<module>/.

quenridge_module(app_chat modules/chatV2/chat_module.h modules/chatV2/chat_module.cpp)
quenridge_module(app_faxsms modules/fax/faxsms_module.h modules/fax/faxsms_module.cpp)
quenridge_module(app_customers modules/customer/customers_module.h modules/customer/customers_module.cpp)
quenridge_module(app_tickets modules/ticket/tickets_module.h modules/ticket/tickets_module.cpp)
quenridge_module(app_leads modules/leads/leads_module.h modules/leads/leads_module.cpp)
quenridge_module(app_tasks modules/task/tasks_module.h modules/task/tasks_module.cpp)
quenridge_module(app_vendors modules/vendor/vendors_module.h modules/vendor/vendors_module.cpp)
quenridge_module(app_staff modules/employees/staff_module.h modules/employees/staff_module.cpp)

# Dependencies point downwards only: once the whole project is configured, no module library (nor the
# shell or the core) may link a module library.
function(quenridge_check_module_links)
  get_property(modules GLOBAL PROPERTY QUENRIDGE_MODULES)
  foreach(target IN LISTS modules ITEMS app_shell app_core)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link IN_LIST modules)
        message(FATAL_ERROR "${target} links the module library ${link}: open its screens by route name instead")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quenridge_check_module_links)
