# The count list under "Blindzählung": no book stock, against its golden file.
vk_add_test(test_blindcountlist
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/listsfixture.h ${CMAKE_CURRENT_LIST_DIR}/listsfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blindcountlist_test.cpp
  LIBS vk_lists_ui vk_demodata)
target_compile_definitions(test_blindcountlist PRIVATE VK_LISTS_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
