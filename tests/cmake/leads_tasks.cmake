# Leads and tasks: the lead and task lists with their saved filters and filter editors.
quenridge_add_test(tst_lead_task_lists SOURCES modules/leads/tst_lead_task_lists.cpp
  LIBS app_leads app_tasks test_world test_screenshot)
quenridge_add_test(tst_lead_details SOURCES modules/leads/tst_lead_details.cpp
  LIBS app_leads test_world test_screenshot)
quenridge_add_test(tst_lead_form SOURCES modules/leads/tst_lead_form.cpp
  LIBS app_leads test_world test_screenshot INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
quenridge_add_test(tst_task_details SOURCES modules/tasks/tst_task_details.cpp
  LIBS app_tasks test_world test_screenshot)
quenridge_add_test(tst_task_form SOURCES modules/tasks/tst_task_form.cpp
  LIBS app_tasks test_world test_screenshot)
quenridge_add_test(tst_quotes SOURCES modules/leads/tst_quotes.cpp
  LIBS app_leads test_world test_screenshot)
quenridge_add_test(tst_time_rules SOURCES modules/tasks/tst_time_rules.cpp
  LIBS app_tasks test_world)
quenridge_add_test(tst_time_screens SOURCES modules/tasks/tst_time_screens.cpp
  LIBS app_tasks test_world test_screenshot)
quenridge_add_test(tst_record_text SOURCES modules/tasks/tst_record_text.cpp
  LIBS app_leads app_tasks test_world test_screenshot)
