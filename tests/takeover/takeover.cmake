# Take-over of the counted stock, its protocol list, the average purchase
# price differences and their pages.
vk_add_test(test_takeover
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/takeoverfixture.h ${CMAKE_CURRENT_LIST_DIR}/takeoverfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/takeover_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/valuetable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/takeoverlist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dekdifferences_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/takeoverpages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/takeoverbench_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/takeoverequivalence_test.cpp
  LIBS vk_takeover_ui vk_hostschema)
# The expected documents; VK_UPDATE_GOLDEN=1 writes them anew.
target_compile_definitions(test_takeover PRIVATE VK_TAKEOVER_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
