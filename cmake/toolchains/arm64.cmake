set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(kreslenie_triplet aarch64-linux-gnu)
set(kreslenie_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
