# Chains are parsed and checked against the roots with mbedtls's X.509 code.
find_library(VZ_MBEDX509_LIB mbedx509 REQUIRED)
find_library(VZ_MBEDCRYPTO_LIB mbedcrypto REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ${VZ_MBEDX509_LIB} ${VZ_MBEDCRYPTO_LIB})
