# The GL state tests run on the shell's contexts: EGL surfaceless on Mesa's
# software rasteriser.
set(VZ_TEST_PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
