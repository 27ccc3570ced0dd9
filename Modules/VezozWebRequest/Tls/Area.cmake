# The TLS layer is mbedtls: its TLS contexts, X.509 code and cryptography.
find_library(VZ_MBEDTLS_LIB mbedtls REQUIRED)
find_library(VZ_MBEDX509_LIB mbedx509 REQUIRED)
find_library(VZ_MBEDCRYPTO_LIB mbedcrypto REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ${VZ_MBEDTLS_LIB} ${VZ_MBEDX509_LIB} ${VZ_MBEDCRYPTO_LIB})
