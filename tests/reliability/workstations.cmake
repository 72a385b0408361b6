# Several workstations capturing or scanning on one MariaDB server while
# another takes the counts over; the test program starts its workers as
# child processes.
vk_add_test(test_workstations
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workstations_test.cpp
  LIBS vk_takeover vk_scanner vk_inventory vk_hostschema vk_demodata)
# Under the sanitizers the leak check's thread stopper at the program's end
# now and then crashes on the threads the Firebird client leaves behind
# ("Tracer caught signal 11"), after every test has passed. Leaks of the code
# it runs are checked by the other test programs.
if(VK_SANITIZE)
  set_tests_properties(test_workstations PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_odr_violation=0")
endif()
