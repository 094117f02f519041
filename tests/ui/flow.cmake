# The main window, the generation flow between the windows, and start-up.

# No test here may reach a printer, whatever a stray key does on the sheet.
set(flow_no_cups ${CMAKE_CURRENT_BINARY_DIR}/flow-no-cups)
file(MAKE_DIRECTORY ${flow_no_cups}/home)
function(flow_isolate_printing test)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "CUPS_SERVER=${flow_no_cups}/absent/cups.sock"
        "CUPS_SERVERROOT=${flow_no_cups}"
        "HOME=${flow_no_cups}/home")
    set_property(TEST ${test} PROPERTY ENVIRONMENT_MODIFICATION "PRINTER=unset:" "LPDEST=unset:")
endfunction()

tolem_add_test(tst_main_window SOURCES tst_main_window.cpp LIBRARIES tolem_ui tolem_app_fonts LABELS ui)
flow_isolate_printing(tst_main_window)

tolem_add_test(tst_generation_flow SOURCES tst_generation_flow.cpp flow_session.h typing.h
    LIBRARIES tolem_program LABELS ui)
target_compile_definitions(tst_generation_flow PRIVATE TOLEM_EXECUTABLE="$<TARGET_FILE:tolem>")
add_dependencies(tst_generation_flow tolem)
flow_isolate_printing(tst_generation_flow)

tolem_add_test(tst_flow_stress SOURCES tst_flow_stress.cpp flow_session.h typing.h
    LIBRARIES tolem_program LABELS ui)
flow_isolate_printing(tst_flow_stress)
