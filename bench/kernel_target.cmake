# Added by bench/time_programs.sh to each build it times, of any revision
# (CMAKE_PROJECT_modulo_bias_benches_INCLUDE): kernel_target, which prints the SIMD target
# that this build's MT19937 kernels dispatch to on this processor.
if(EXISTS "${PROJECT_SOURCE_DIR}/sources/mt19937/mt19937_kernels.h")
  add_executable(kernel_target "${CMAKE_CURRENT_LIST_DIR}/kernel_target.cpp")
  target_compile_features(kernel_target PRIVATE cxx_std_20)
  target_link_libraries(kernel_target PRIVATE mt19937_source)
endif()
