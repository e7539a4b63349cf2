# Lays out what ships: the program, the updater library beside it and, when given, the
# application's folder ("data", with app.dll). Refuses to package the stand-in updater library of
# host/updater_standin: it installs nothing, so a build shipped with it would never update.
#
#   cmake -DPROGRAM=<quillora.exe> -DUPDATER_LIBRARY=<WinSparkle.dll> [-DAPPLICATION_FOLDER=<data>]
#         -DOUTPUT=<folder> -P host/packaging/package.cmake
#
# The host's build runs it as the target host_package (QUILLORA_UPDATER_LIBRARY names the real
# library; without it the build's own stand-in is what would ship, and the step fails).
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM OUTPUT)
  if(NOT ${required})
    message(FATAL_ERROR "package: ${required} is not given")
  endif()
endforeach()
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "package: the program ${PROGRAM} does not exist")
endif()
if(NOT UPDATER_LIBRARY OR NOT EXISTS "${UPDATER_LIBRARY}")
  message(FATAL_ERROR "package: no updater library to ship (QUILLORA_UPDATER_LIBRARY names it)")
endif()
# The stand-in is known by the test controls it exports.
file(STRINGS "${UPDATER_LIBRARY}" standin_exports REGEX "standin_updater_(calls|reset)")
if(standin_exports)
  message(FATAL_ERROR "package: ${UPDATER_LIBRARY} is the stand-in updater library of the tests, "
                      "which installs no update; name the real one with QUILLORA_UPDATER_LIBRARY")
endif()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
file(COPY "${PROGRAM}" DESTINATION "${OUTPUT}")
file(COPY_FILE "${UPDATER_LIBRARY}" "${OUTPUT}/WinSparkle.dll")
if(APPLICATION_FOLDER)
  file(COPY "${APPLICATION_FOLDER}/" DESTINATION "${OUTPUT}/data")
endif()
message(STATUS "package: laid out in ${OUTPUT}")
