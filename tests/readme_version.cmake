# The README names the version that CMake's project() holds.
# Usage: cmake -DREADME=FILE -DVERSION=X.Y.Z -P readme_version.cmake
file(READ "${README}" text)
string(FIND "${text}" "Version ${VERSION}." found)
if(found EQUAL -1)
  message(FATAL_ERROR "${README} does not say \"Version ${VERSION}.\"")
endif()
