# The database server lost in the middle of the actions that write or read
# much: a message, nothing half done, and the next action works.
vk_add_test(test_faults
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/faults_test.cpp
  LIBS vk_scanner vk_takeover vk_lists vk_inventory vk_hostschema vk_demodata)
