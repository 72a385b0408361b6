vk_add_test(test_capture
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/capturefixture.h ${CMAKE_CURRENT_LIST_DIR}/capturefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capturepanels_test.cpp
  LIBS vk_capture_ui vk_hostschema)
