# Recounts (their table, the request, the clearing booking, the capture
# page's hint, the protocol's mark) and blind counting.
vk_add_test(test_recount
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/capturefixture.h ${CMAKE_CURRENT_LIST_DIR}/capturefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recount_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recount_page_test.cpp
  LIBS vk_capture_ui vk_protocol_ui vk_lists_ui vk_hostschema)
