# Every outside library as a target; the folders link these names only.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Bullet REQUIRED)
add_library(vh_bullet INTERFACE)
target_include_directories(vh_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(vh_bullet INTERFACE ${BULLET_LIBRARIES})

find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)

find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
add_library(vh_stb INTERFACE)
target_include_directories(vh_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

if(VORNHELM_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VORNHELM_BENCH)
  find_package(benchmark REQUIRED)
endif()
