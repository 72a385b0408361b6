vk_add_test(test_help
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mhtarchive_test.cpp ${CMAKE_CURRENT_LIST_DIR}/helpwindow_test.cpp
  LIBS vk_help_ui)
target_compile_definitions(test_help PRIVATE VK_DEMO_HELP_FOLDER="${CMAKE_SOURCE_DIR}/demo/Hilfe")

# The manual's pictures are made from the running demo program; a picture
# that can no longer be made fails the test.
add_test(NAME help_screenshots
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/help-screenshots.sh ${CMAKE_BINARY_DIR}/help-screenshots)
set_tests_properties(help_screenshots PROPERTIES
  ENVIRONMENT "VK_PROGRAM=$<TARGET_FILE:VkInventur>;VK_DEMODB=$<TARGET_FILE:vkdemodb>"
  TIMEOUT 300)
