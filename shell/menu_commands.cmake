# The File and Help menu commands, the save dialog and the About box.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(menu_commands STATIC
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources/about.qrc)
set_target_properties(menu_commands PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(menu_commands PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(menu_commands PUBLIC Qt6::Widgets engine output_name)
