# The Metal device over the platform stand-in: no GPU, display or package.
set(VZ_TEST_PROPERTIES LABELS Metal)
