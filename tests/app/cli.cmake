vk_add_test(test_cli
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp
  LIBS vk_app_cli vk_hostschema vk_demodata)
target_compile_definitions(test_cli PRIVATE VK_PROGRAM="$<TARGET_FILE:VkInventur>")
add_dependencies(test_cli VkInventur)
# The expected documents of the progress lists; VK_UPDATE_GOLDEN=1 writes them anew.
target_compile_definitions(test_cli PRIVATE VK_CLI_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
