vk_add_test(test_help
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mhtarchive_test.cpp ${CMAKE_CURRENT_LIST_DIR}/helpwindow_test.cpp
  LIBS vk_help_ui)
target_compile_definitions(test_help PRIVATE VK_DEMO_HELP_FOLDER="${CMAKE_SOURCE_DIR}/demo/Hilfe")
