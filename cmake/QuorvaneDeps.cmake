# System libraries, as Debian ships them. Irrlicht and Loki come without CMake files.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

find_path(IRRLICHT_INCLUDE_DIR irrlicht/irrlicht.h REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(Irrlicht::Irrlicht UNKNOWN IMPORTED)
set_target_properties(Irrlicht::Irrlicht PROPERTIES
  IMPORTED_LOCATION ${IRRLICHT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${IRRLICHT_INCLUDE_DIR})

find_path(LOKI_INCLUDE_DIR loki/Singleton.h REQUIRED)
add_library(Loki::Loki INTERFACE IMPORTED)
set_target_properties(Loki::Loki PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${LOKI_INCLUDE_DIR})

if(QUORVANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUORVANE_BENCH)
  find_package(benchmark REQUIRED)
endif()
