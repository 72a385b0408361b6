# The printable lists without any window: the list writer, the count list
# and the difference list, the page set-up of printing.
add_library(vk_lists STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/listwriter.h ${CMAKE_CURRENT_LIST_DIR}/core/listwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/listframe.h ${CMAKE_CURRENT_LIST_DIR}/core/listframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/listoptions.h ${CMAKE_CURRENT_LIST_DIR}/core/listoptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/listdata.h ${CMAKE_CURRENT_LIST_DIR}/core/listdata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/orderedtasks.h ${CMAKE_CURRENT_LIST_DIR}/core/orderedtasks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/piecegroups.h ${CMAKE_CURRENT_LIST_DIR}/core/piecegroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/countlist.h ${CMAKE_CURRENT_LIST_DIR}/core/countlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/differencelist.h ${CMAKE_CURRENT_LIST_DIR}/core/differencelist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/pagesetup.h ${CMAKE_CURRENT_LIST_DIR}/core/pagesetup.cpp
)
target_link_libraries(vk_lists PUBLIC vk_inventory)

# The list pages, the HTML viewer, the print preview and its dialogs.
add_library(vk_lists_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/htmlviewer.h ${CMAKE_CURRENT_LIST_DIR}/ui/htmlviewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/pagedocument.h ${CMAKE_CURRENT_LIST_DIR}/ui/pagedocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dprintstatusform.h ${CMAKE_CURRENT_LIST_DIR}/ui/dprintstatusform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dgopage.h ${CMAKE_CURRENT_LIST_DIR}/ui/dgopage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dseiteeinrichten.h ${CMAKE_CURRENT_LIST_DIR}/ui/dseiteeinrichten.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/fpreview.h ${CMAKE_CURRENT_LIST_DIR}/ui/fpreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/listpage.h ${CMAKE_CURRENT_LIST_DIR}/ui/listpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/countlistpage.h ${CMAKE_CURRENT_LIST_DIR}/ui/countlistpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/differencelistpage.h ${CMAKE_CURRENT_LIST_DIR}/ui/differencelistpage.cpp
)
target_link_libraries(vk_lists_ui PUBLIC vk_lists vk_widgets Qt6::PrintSupport)
