# Keeping and sharing a character from the windows: files, PDF, clipboard, drops.
tolem_add_test(tst_sharing SOURCES tst_sharing.cpp flow_session.h typing.h LIBRARIES tolem_program LABELS ui)
flow_isolate_printing(tst_sharing)
