# Transfers run on libcurl (its OpenSSL flavour); the server-trust step in the
# handshake talks to OpenSSL directly. libcurl is opened at its first use and
# the trust step's OpenSSL calls are looked up in the TLS library curl brings
# (UrlConnection.cpp), so the layer takes only their headers; a program that
# calls curl or OpenSSL itself links CURL::libcurl or OpenSSL::SSL.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ${CMAKE_DL_LIBS})
target_include_directories(${VZ_TARGET} ${VZ_TARGET_KIND}
  $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:OpenSSL::SSL,INTERFACE_INCLUDE_DIRECTORIES>)
