# The script load tests write their files with the serialized-file writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
# The life-cycle tests take the whole managed engine namespace in, whose
# MonoBehaviour and GameObject clash with the native ones the other files
# bring: on its own.
vz_jumbo_alone("${CMAKE_CURRENT_LIST_DIR}/MonoBehaviourLifecycleTests.cpp")
