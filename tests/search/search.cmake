vk_add_test(test_search
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/searchfixture.h ${CMAKE_CURRENT_LIST_DIR}/searchfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/searchcore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dlgsuchmart_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/searchpanels_test.cpp
  LIBS vk_search_ui vk_hostschema)
