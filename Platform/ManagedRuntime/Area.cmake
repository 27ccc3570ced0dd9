# The class library's hashing, ciphers and Base64 come from mbedtls, its
# regular expressions from PCRE2 (the 16-bit library, as strings are UTF-16)
# and its GZip streams from zlib.
find_library(VZ_MBEDCRYPTO_LIB mbedcrypto REQUIRED)
find_library(VZ_PCRE2_16_LIB pcre2-16 REQUIRED)
find_library(VZ_ZLIB_LIB z REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ${VZ_MBEDCRYPTO_LIB} ${VZ_PCRE2_16_LIB} ${VZ_ZLIB_LIB})
