# The stand-in needs no GPU, display or package.
set(VZ_TEST_PROPERTIES LABELS Metal)
