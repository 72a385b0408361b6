vk_add_test(test_lists
  SOURCES
    listsfixture.h listsfixture.cpp
    listwriter_test.cpp
    textpool_test.cpp
    listexport_test.cpp
    orderedtasks_test.cpp
    listdocuments_test.cpp
    listequivalence_test.cpp
    listpages_test.cpp
    preview_test.cpp
    paperlayout_test.cpp
  LIBS vk_lists_ui vk_demodata)
# The expected documents; VK_UPDATE_GOLDEN=1 writes them anew.
target_compile_definitions(test_lists PRIVATE VK_LISTS_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
