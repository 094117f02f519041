# The main window, the generation flow between the windows, and start-up.

tolem_add_test(tst_main_window SOURCES tst_main_window.cpp LIBRARIES tolem_ui tolem_app_fonts LABELS ui)
tolem_isolate_printing(tst_main_window)

tolem_add_test(tst_generation_flow SOURCES tst_generation_flow.cpp flow_session.h typing.h
    LIBRARIES tolem_program LABELS ui)
target_compile_definitions(tst_generation_flow PRIVATE TOLEM_EXECUTABLE="$<TARGET_FILE:tolem>")
add_dependencies(tst_generation_flow tolem)
tolem_isolate_printing(tst_generation_flow)

tolem_add_test(tst_flow_stress SOURCES tst_flow_stress.cpp flow_session.h typing.h
    LIBRARIES tolem_program LABELS ui)
tolem_isolate_printing(tst_flow_stress)
