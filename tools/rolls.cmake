# The dice and monster-number rules: plain C++, no Qt.
add_library(tolem_tools_rolls STATIC
    ${CMAKE_CURRENT_LIST_DIR}/dice_notation.cpp ${CMAKE_CURRENT_LIST_DIR}/dice_notation.h
    ${CMAKE_CURRENT_LIST_DIR}/rolls.cpp ${CMAKE_CURRENT_LIST_DIR}/rolls.h
)
target_link_libraries(tolem_tools_rolls PUBLIC tolem_rules)
