# The character sheet window, and its printing on a real spooler.

# Window tests. "&Tisk" must meet no printer here.
tolem_add_test(tst_sheet_window SOURCES tst_sheet_window.cpp LIBRARIES tolem_ui tolem_app_fonts LABELS ui)
tolem_isolate_printing(tst_sheet_window)

# Printing: a private cupsd, started and stopped around the test by CTest, with
# a file: queue as the default printer that keeps the PDF as the program made it.
# It lives in /tmp, one per build tree: its filters run as lp and must reach
# the spool, which a build tree under a private home would not let them, and
# a socket's path has room for 107 bytes only.
string(MD5 sheet_build_hash "${CMAKE_CURRENT_BINARY_DIR}")
string(SUBSTRING ${sheet_build_hash} 0 12 sheet_build_hash)
set(sheet_cups /tmp/tolem-cups-${sheet_build_hash})

add_test(NAME sheet_cups_start COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/private-cups start ${sheet_cups})
add_test(NAME sheet_cups_stop COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/private-cups stop ${sheet_cups})
set_tests_properties(sheet_cups_start PROPERTIES FIXTURES_SETUP sheet_cups LABELS ui)
set_tests_properties(sheet_cups_stop PROPERTIES FIXTURES_CLEANUP sheet_cups LABELS ui)

tolem_add_test(tst_sheet_print SOURCES tst_sheet_print.cpp LIBRARIES tolem_ui tolem_app_fonts LABELS ui)
set_property(TEST tst_sheet_print APPEND PROPERTY ENVIRONMENT
    "CUPS_SERVER=${sheet_cups}/cups.sock"
    "CUPS_SERVERROOT=${sheet_cups}"
    "HOME=${sheet_cups}/home"
    "TOLEM_PRINT_PDF=${sheet_cups}/out/print.pdf")
set_tests_properties(tst_sheet_print PROPERTIES
    FIXTURES_REQUIRED sheet_cups
    # The queue's state is changed with the administrator's tools, outside a normal user's PATH.
    ENVIRONMENT_MODIFICATION "PRINTER=unset:;LPDEST=unset:;PATH=path_list_append:/usr/sbin"
    TIMEOUT 120)
