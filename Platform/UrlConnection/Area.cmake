# Transfers run on libcurl (its OpenSSL flavour); the server-trust step in the
# handshake talks to OpenSSL directly. libcurl is opened at its first use
# (UrlConnection.cpp), so the layer takes only its headers; a program that
# calls curl itself links CURL::libcurl.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} OpenSSL::SSL OpenSSL::Crypto ${CMAKE_DL_LIBS})
target_include_directories(${VZ_TARGET} ${VZ_TARGET_KIND}
  $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
