# Lists and booking files from the command line, without a window.
add_library(vk_app_cli STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cli/headlessrun.h ${CMAKE_CURRENT_LIST_DIR}/cli/headlessrun.cpp
)
target_link_libraries(vk_app_cli PUBLIC vk_session vk_lists vk_lists_ui vk_scanner vk_takeover)
target_link_libraries(VkInventur PRIVATE vk_app_cli)
