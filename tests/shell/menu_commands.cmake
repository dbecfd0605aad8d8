find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

# Each suite is its own program: they change the current folder and show windows.
foreach(suite about_box save_dialog menu_commands)
    add_executable(${suite}_test ${CMAKE_CURRENT_LIST_DIR}/${suite}_test.cpp)
    set_target_properties(${suite}_test PROPERTIES AUTOMOC ON)
    target_link_libraries(${suite}_test PRIVATE menu_commands Qt6::Test)
    add_test(NAME shell.${suite} COMMAND ${suite}_test)
    set_tests_properties(shell.${suite} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endforeach()
