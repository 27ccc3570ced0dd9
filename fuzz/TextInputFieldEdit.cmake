# Built and run in the rich-text input-field tests' world, which needs what the
# UI input field's target needs.
include("${CMAKE_SOURCE_DIR}/fuzz/InputFieldEdit.cmake")
# The text package's test support finds its data under the source folder.
target_compile_definitions(${VZ_FUZZ_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
