# Every library globs its own folder so that adding a class needs no build edit.
set(KIDLARK_EMPTY_SOURCE ${CMAKE_BINARY_DIR}/kidlark_empty.cpp)
if(NOT EXISTS ${KIDLARK_EMPTY_SOURCE})
  file(WRITE ${KIDLARK_EMPTY_SOURCE} "// keeps a library valid while its folder is still empty\n")
endif()

function(kidlark_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${_srcs} ${KIDLARK_EMPTY_SOURCE} PARENT_SCOPE)
endfunction()

function(kidlark_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()
