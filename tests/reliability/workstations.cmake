# Several workstations capturing or scanning on one MariaDB server while
# another takes the counts over; the test program starts its workers as
# child processes.
vk_add_test(test_workstations
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workstations_test.cpp
  LIBS vk_takeover vk_scanner vk_inventory vk_hostschema vk_demodata)
