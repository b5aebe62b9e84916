# Our patches to JUCE (patches/*.patch), put in with `git apply` so that no platform needs bash or
# GNU patch. Included by cmake/JuceSource.cmake; also a script of its own, which
# scripts/patch-juce.sh wraps:
#     cmake -D JUCE_DIR=<tree> [-D CHECK_ONLY=ON] -P cmake/JucePatch.cmake
# applies each patch that is not yet in the tree (or with CHECK_ONLY only reports), one line per
# patch, and fails when a patch does not fit or, with CHECK_ONLY, is missing.

set (VANTRO_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/../patches")

# Runs `git apply <arguments> <patch>` inside <tree>, leaving 0 in <result> on success.
# The patches are kept with LF line ends; JUCE's sources have CRLF ones, and git apply matches a
# hunk only in the file's own line ends, so the hunks are given CRLF ends when the target has them.
function (vantro_git_apply result tree patch_file)
    find_package (Git QUIET)
    if (NOT GIT_EXECUTABLE)
        message (FATAL_ERROR "Putting our patch into JUCE needs git, which was not found")
    endif ()

    file (READ "${patch_file}" patch_text)
    string (REGEX MATCH "\n\\+\\+\\+ b/([^\n]*)" target_line "${patch_text}")
    set (target "${tree}/${CMAKE_MATCH_1}")
    set (patch_to_apply "${patch_file}")

    if (EXISTS "${target}")
        # Read as hex: a plain file (READ) drops the carriage returns.
        file (READ "${target}" target_head LIMIT 4096 HEX)
        if (target_head MATCHES "^(..)*0d0a")
            string (REPLACE "\n" "\r\n" patch_text "${patch_text}")
            # Header lines keep LF; two passes because adjacent header lines share a line end.
            foreach (pass 1 2)
                string (REGEX REPLACE "\n(---|\\+\\+\\+|@@)( [^\r\n]*)\r\n" "\n\\1\\2\n" patch_text "${patch_text}")
            endforeach ()
            get_filename_component (name "${patch_file}" NAME)
            string (RANDOM LENGTH 8 suffix)
            set (patch_to_apply "${CMAKE_CURRENT_BINARY_DIR}/vantro-crlf-${suffix}-${name}")
            file (WRITE "${patch_to_apply}" "${patch_text}")
        endif ()
    endif ()

    execute_process (COMMAND "${GIT_EXECUTABLE}" apply ${ARGN} "${patch_to_apply}"
                     WORKING_DIRECTORY "${tree}"
                     RESULT_VARIABLE status
                     OUTPUT_QUIET ERROR_QUIET)
    if (NOT patch_to_apply STREQUAL patch_file)
        file (REMOVE "${patch_to_apply}")
    endif ()
    set (${result} ${status} PARENT_SCOPE)
endfunction ()

# Puts each of our patches into <tree> once (with CHECK_ONLY, changes nothing). Sets <state> to
# "in" when every patch is in the tree afterwards, "missing" when one is not, "unfit" when one
# fits neither way round; <report> gets one line per patch.
function (vantro_patch_juce state report tree)
    cmake_parse_arguments (PARSE_ARGV 3 arg "CHECK_ONLY" "" "")
    file (GLOB patch_files "${VANTRO_PATCH_DIR}/*.patch")
    list (SORT patch_files)

    set (overall in)
    set (lines "")
    foreach (patch_file IN LISTS patch_files)
        get_filename_component (name "${patch_file}" NAME)
        vantro_git_apply (reverse_fits "${tree}" "${patch_file}" --check --reverse)
        if (reverse_fits EQUAL 0)
            list (APPEND lines "${name} is in ${tree}")
            continue ()
        endif ()

        vantro_git_apply (forward_fits "${tree}" "${patch_file}" --check)
        if (NOT forward_fits EQUAL 0)
            list (APPEND lines "${name} does not fit the JUCE tree at ${tree}")
            set (overall unfit)
        elseif (arg_CHECK_ONLY)
            list (APPEND lines "${name} is NOT in ${tree}")
            if (overall STREQUAL "in")
                set (overall missing)
            endif ()
        else ()
            vantro_git_apply (applied "${tree}" "${patch_file}")
            if (NOT applied EQUAL 0)
                message (FATAL_ERROR "git apply failed to put ${name} into ${tree}")
            endif ()
            list (APPEND lines "applied ${name} to ${tree}")
        endif ()
    endforeach ()

    list (JOIN lines "\n" lines)
    set (${state} ${overall} PARENT_SCOPE)
    set (${report} "${lines}" PARENT_SCOPE)
endfunction ()

if (CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if (NOT JUCE_DIR)
        message (FATAL_ERROR "usage: cmake -D JUCE_DIR=<tree> [-D CHECK_ONLY=ON] -P cmake/JucePatch.cmake")
    endif ()
    get_filename_component (JUCE_DIR "${JUCE_DIR}" ABSOLUTE)
    if (CHECK_ONLY)
        vantro_patch_juce (patch_state patch_report "${JUCE_DIR}" CHECK_ONLY)
    else ()
        vantro_patch_juce (patch_state patch_report "${JUCE_DIR}")
    endif ()
    string (REPLACE "\n" "\npatch-juce: " patch_report "${patch_report}")
    message ("patch-juce: ${patch_report}")
    if (NOT patch_state STREQUAL "in")
        message (FATAL_ERROR "patch-juce: not every patch is in ${JUCE_DIR}")
    endif ()
endif ()
