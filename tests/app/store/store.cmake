# The options record's serial form, the store file's format and its reading
# and writing under the lock, the registry access's rules, the recognition
# settings' value, the tool-window state store, and the store reached
# through a link. The store carries no Qt:
# the tests that go through the store file's lock also run under
# ThreadSanitizer; the stores of 64 MiB at the bound test no thread and
# have a program of their own.
kuvo_test(gen_data_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/gen_data_test.cpp LIBS kuvo_store)
kuvo_test(registry_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_image_test.cpp LIBS kuvo_store)
kuvo_test(kuvo_reg_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/kuvo_reg_test.cpp LIBS kuvo_store LABELS threads)
# Writing and reading those stores takes 15 s in the plain build and some
# 85 s under AddressSanitizer.
kuvo_test(store_bound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bound_test.cpp LIBS kuvo_store TIMEOUT 600)
kuvo_test(algorithm_settings_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/algorithm_settings_store_test.cpp LIBS kuvo_store LABELS threads)
kuvo_test(plugin_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin_store_test.cpp LIBS kuvo_store LABELS threads)
kuvo_test(hserialplus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hserialplus_test.cpp LIBS kuvo_store)
kuvo_test(linked_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linked_store_test.cpp LIBS kuvo_store LABELS threads)
