add_library(vk_help STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/mhtarchive.h ${CMAKE_CURRENT_LIST_DIR}/core/mhtarchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/helpsearch.h ${CMAKE_CURRENT_LIST_DIR}/core/helpsearch.cpp
)
target_link_libraries(vk_help PUBLIC vk_common)

add_library(vk_help_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/dlghilfehtml.h ${CMAKE_CURRENT_LIST_DIR}/ui/dlghilfehtml.cpp
)
target_link_libraries(vk_help_ui PUBLIC vk_help Qt6::Widgets Qt6::PrintSupport)
