set(CMAKE_SYSTEM_PROCESSOR s390x)
set(kreslenie_triplet s390x-linux-gnu)
set(kreslenie_qemu qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
