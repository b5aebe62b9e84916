# Checks cmake/JucePatch.cmake on a copy of the LV2 client from the JUCE tree in use, whose sources
# have CRLF line ends: the patch goes in once, comes out cleanly, keeps the file's line ends, and a
# file it does not fit is reported rather than changed.
#     cmake -D JUCE_DIR=<tree> -D WORK_DIR=<scratch folder> -P tests/JucePatchTests.cmake
include ("${CMAKE_CURRENT_LIST_DIR}/../cmake/JucePatch.cmake")

set (client modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp)
set (tree "${WORK_DIR}/tree")
file (REMOVE_RECURSE "${WORK_DIR}")
file (COPY "${JUCE_DIR}/${client}" DESTINATION "${tree}/modules/juce_audio_plugin_client")
file (GLOB patch_files "${VANTRO_PATCH_DIR}/*.patch")

function (expect_state expected what)
    vantro_patch_juce (state report "${tree}" ${ARGN})
    if (NOT state STREQUAL expected)
        message (FATAL_ERROR "${what}: expected '${expected}', got '${state}':\n${report}")
    endif ()
endfunction ()

# Start from the unpatched client, whichever the tree in use holds.
vantro_patch_juce (state report "${tree}" CHECK_ONLY)
if (state STREQUAL "in")
    foreach (patch_file IN LISTS patch_files)
        vantro_git_apply (status "${tree}" "${patch_file}" --reverse)
        if (NOT status EQUAL 0)
            message (FATAL_ERROR "Could not take ${patch_file} out of the copy")
        endif ()
    endforeach ()
endif ()
file (SHA256 "${tree}/${client}" unpatched_hash)

expect_state (missing "A check of the unpatched client" CHECK_ONLY)
file (SHA256 "${tree}/${client}" checked_hash)
if (NOT checked_hash STREQUAL unpatched_hash)
    message (FATAL_ERROR "A check changed the client")
endif ()

expect_state (in "Patching the unpatched client")
# Every LF still follows a CR (the client is ASCII, so the hex pairs cannot straddle bytes).
file (READ "${tree}/${client}" patched_hex HEX)
string (REPLACE "0d0a" "" without_crlf "${patched_hex}")
string (FIND "${without_crlf}" "0a" lone_lf)
if (lone_lf GREATER -1)
    message (FATAL_ERROR "The patched client has a line that ends in LF alone")
endif ()
file (SHA256 "${tree}/${client}" patched_hash)
if (patched_hash STREQUAL unpatched_hash)
    message (FATAL_ERROR "Patching left the client as it was")
endif ()

expect_state (in "Patching the client a second time")
file (SHA256 "${tree}/${client}" repatched_hash)
if (NOT repatched_hash STREQUAL patched_hash)
    message (FATAL_ERROR "A second run changed the patched client")
endif ()

# A client changed where the patch goes (as a later JUCE might) fits neither way round.
file (READ "${tree}/${client}" text)
string (REPLACE "playHead.invalidate" "playHead.reset" text "${text}")
string (REPLACE "midi.clear();" "midi.clear ();" text "${text}")
file (WRITE "${tree}/${client}" "${text}")
file (SHA256 "${tree}/${client}" unfit_hash)
expect_state (unfit "Patching a client the patch does not fit")
file (SHA256 "${tree}/${client}" after_unfit_hash)
if (NOT after_unfit_hash STREQUAL unfit_hash)
    message (FATAL_ERROR "A patch that does not fit changed the client")
endif ()
