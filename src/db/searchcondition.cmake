# Search conditions from typed text (article search).
target_sources(vk_db PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/searchcondition.h
  ${CMAKE_CURRENT_LIST_DIR}/searchcondition.cpp
)
