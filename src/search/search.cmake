# Article search: query building, group tree and grid models without any
# window, and the search dialog on top.
add_library(vk_search STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/gridcolumns.h ${CMAKE_CURRENT_LIST_DIR}/core/gridcolumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/recordtablemodel.h ${CMAKE_CURRENT_LIST_DIR}/core/recordtablemodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/celllooks.h ${CMAKE_CURRENT_LIST_DIR}/core/celllooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/articlesearch.h ${CMAKE_CURRENT_LIST_DIR}/core/articlesearch.cpp
)
target_link_libraries(vk_search PUBLIC vk_db vk_inventory Qt6::Gui)

add_library(vk_search_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/celllookdelegate.h ${CMAKE_CURRENT_LIST_DIR}/ui/celllookdelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dlgsuchmart.h ${CMAKE_CURRENT_LIST_DIR}/ui/dlgsuchmart.cpp
)
target_link_libraries(vk_search_ui PUBLIC vk_widgets vk_search)
