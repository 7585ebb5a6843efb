# keyloft_add_test(<name> SOURCES <files...> [LIBS <targets...>] [XVFB] [DBUS] [TIMEOUT <s>])
#
# Builds one Qt Test executable and registers it with CTest. Widget tests run on the
# offscreen platform; XVFB runs the test inside a private X server, DBUS inside a private
# session bus. Every test gets its own temporary HOME and XDG folders so nothing touches
# the real user's files; it links keyloft_test_support (tests/support), whose main
# (support/TestMain.h) makes such a home itself when the test is run by hand.
function(keyloft_add_test name)
    cmake_parse_arguments(T "XVFB;DBUS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test keyloft_test_support ${T_LIBS})
    set(cmd ${CMAKE_SOURCE_DIR}/scripts/run-test.sh)
    if(T_XVFB)
        list(APPEND cmd --xvfb)
    endif()
    if(T_DBUS)
        list(APPEND cmd --dbus)
    endif()
    add_test(NAME ${name} COMMAND ${cmd} $<TARGET_FILE:${name}>)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # run-test.sh has made the private home already.
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT KEYLOFT_TEST_PRIVATE_HOME=1)
endfunction()

# keyloft_add_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(keyloft_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# keyloft_add_subdirectories(<dir...>): adds each folder in turn; a listed folder that is
# missing stops the configure rather than being skipped.
function(keyloft_add_subdirectories)
    foreach(dir ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is listed but has no CMakeLists.txt")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()
