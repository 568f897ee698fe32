# Records the build time (seconds since 1970-01-01 UTC) for the banner and the commit the sources
# come from (with "-dirty" when they differ from it) for the data generator's manifest. CMake runs
# it only when the engine's libraries or main.cpp changed, or a commit was made (see
# CMakeLists.txt).
string(TIMESTAMP NOW "%s" UTC)
set(COMMIT "unknown commit")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=12
                    WORKING_DIRECTORY ${SOURCE} OUTPUT_VARIABLE DESCRIBED
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE FAILED)
    if(NOT FAILED AND DESCRIBED)
        set(COMMIT "commit ${DESCRIBED}")
    endif()
endif()
file(WRITE ${OUTPUT} "// Generated at build time; do not edit.\n"
                     "extern const long long BuildTimeStamp = ${NOW}LL;\n"
                     "extern const char* const BuildCommit = \"${COMMIT}\";\n")
