# An x86-64 machine runs i386 programs itself: no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(kreslenie_triplet i686-linux-gnu)
set(kreslenie_multiarch i386-linux-gnu)
set(kreslenie_loader lib/ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
