# The server's Redis store, warehouse endpoints and remote configuration: classes without the HTTP
# library, so they build and test alone. Included by server/CMakeLists.txt.
set(VX_PARTS_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

find_package(PkgConfig REQUIRED)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
find_package(OpenSSL 3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

add_library(vexa_services_parts STATIC
  ${VX_PARTS_DIR}/src/RedisStore.cpp
  ${VX_PARTS_DIR}/src/Warehouse.cpp
  ${VX_PARTS_DIR}/src/RemoteConfig.cpp)
target_include_directories(vexa_services_parts PUBLIC ${VX_PARTS_DIR}/src)
target_link_libraries(vexa_services_parts PUBLIC PkgConfig::HIREDIS OpenSSL::Crypto nlohmann_json::nlohmann_json
  Threads::Threads)

if(VDD_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_library(vexa_redis_test_support STATIC ${VX_PARTS_DIR}/tests/RedisProcess.cpp)
  target_include_directories(vexa_redis_test_support PUBLIC ${VX_PARTS_DIR}/tests)
  target_link_libraries(vexa_redis_test_support PUBLIC vexa_services_parts)

  add_executable(test_server_parts
    ${VX_PARTS_DIR}/tests/RedisStoreTest.cpp
    ${VX_PARTS_DIR}/tests/WarehouseTest.cpp
    ${VX_PARTS_DIR}/tests/RemoteConfigTest.cpp)
  target_link_libraries(test_server_parts PRIVATE vexa_redis_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_server_parts PROPERTIES LABELS server DISCOVERY_TIMEOUT 60)

  # Two instances on one Redis behind haproxy answer as one instance does; needs the whole server.
  if(TARGET vexa-services)
    add_test(NAME ServerHaproxyEndToEnd COMMAND ${VX_PARTS_DIR}/tests/haproxy_e2e.sh $<TARGET_FILE:vexa-services>)
    set_tests_properties(ServerHaproxyEndToEnd PROPERTIES LABELS server SKIP_RETURN_CODE 77 TIMEOUT 120)
  endif()
endif()

# Fills a board with many players for bench/server/run.sh.
if(VDD_BUILD_BENCH)
  add_executable(bench_server_fill ${CMAKE_SOURCE_DIR}/bench/server/fill.cpp)
  target_link_libraries(bench_server_fill PRIVATE vexa_services_parts)
  if(TARGET vexa_services_core)
    target_link_libraries(bench_server_fill PRIVATE vexa_services_core)
    target_compile_definitions(bench_server_fill PRIVATE VX_FILL_SQLITE=1)
  endif()
endif()
