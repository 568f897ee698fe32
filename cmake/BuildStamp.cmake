# Records the build time (seconds since 1970-01-01 UTC) for the banner. CMake runs it only when
# the engine's libraries or main.cpp changed (see CMakeLists.txt).
string(TIMESTAMP NOW "%s" UTC)
file(WRITE ${OUTPUT} "// Generated at build time; do not edit.\nextern const long long BuildTimeStamp = ${NOW}LL;\n")
