# Transfers run on libcurl (its OpenSSL flavour); the server-trust step in the
# handshake talks to OpenSSL directly.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} CURL::libcurl OpenSSL::SSL OpenSSL::Crypto)
