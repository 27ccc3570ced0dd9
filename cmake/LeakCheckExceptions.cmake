# Tests that run sanitized with the leak check off (memory errors and
# undefined behaviour are still checked): each row a program's test whose
# leak is known and not yet mended, with its reason above it. A test leaves
# this list when its leak is mended; a new leak does not come onto it.
set(VZ_LEAK_CHECK_OFF_TESTS
  # The text-mesh tests on Mesa keep objects loaded from the global assets
  # past the fixture (the persistent manager outlives it).
  "managed/text-mesh.TextMeshOnMesa.ARichTextShowsItsColouredGlyphAndUnderlineOnTheClearColour"
  "managed/text-mesh.TextMeshOnMesa.CanvasTextsDrawInsideTheirRectanglesOnTheClearColour"
)

# A test the build adds itself takes the setting here; one that a program
# lists only when ctest runs takes it from a file ctest reads after the
# programs' lists. Called after every test is added.
function(vz_leak_check_exceptions)
  set(out "${CMAKE_BINARY_DIR}/LeakCheckExceptions.ctest")
  set(text "# Made by cmake/LeakCheckExceptions.cmake.\n")
  set(off "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1")
  foreach(t IN LISTS VZ_LEAK_CHECK_OFF_TESTS)
    if(TEST "${t}")
      set_property(TEST "${t}" APPEND PROPERTY ENVIRONMENT "${off}")
    else()
      # The file's setting takes the place of the program's own environment,
      # which for the listed programs is the software rasteriser at most.
      string(APPEND text "set_tests_properties(\"${t}\" PROPERTIES ENVIRONMENT \"LIBGL_ALWAYS_SOFTWARE=1;${off}\")\n")
    endif()
  endforeach()
  file(WRITE "${out}" "${text}")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${out}")
endfunction()
