vk_add_test(test_searchcondition
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/searchcondition_test.cpp
  LIBS vk_db vk_hostschema)
