set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(kreslenie_triplet arm-linux-gnueabihf)
set(kreslenie_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
