# Finds the JUCE tree to build on, puts our patches into it when the tree is ours to change, and
# sets, for CMakeLists.txt's report:
#   VANTRO_JUCE_TREE            the tree
#   VANTRO_JUCE_TREE_VERSION    its version, from the project () line of its CMakeLists.txt
#   VANTRO_JUCE_ORIGIN          where it came from, in words
#   VANTRO_JUCE_PATCH_STATE     "in", "missing" or "unfit" (cmake/JucePatch.cmake)
#   VANTRO_JUCE_PATCH_REPORT    one line per patch
# Sources, first match wins:
#   1. VANTRO_JUCE_DIR: a tree the user names; used as it is, never patched, only checked.
#   2. VANTRO_JUCE_ARCHIVE: a JUCE release archive (.tar.gz or .zip) the user names; it must hold
#      the pinned version. It is unpacked and patched once, into .cache/juce-<version>, which every
#      build folder shares.
#   3. .cache/juce-<version> from an earlier configure (an archive or the repository).
#   4. JUCE's repository at the pinned tag, when the machine can reach it; the tag must name the
#      pinned commit. Cloned and patched once, into .cache/juce-<version>.
#   5. Debian's JUCE in .cache/juce (scripts/setup.sh unpacks Debian 13's 8.0.6 there), with a
#      warning: a fallback that builds everything but the Audio Unit.
# A build folder keeps the tree it first took, until VANTRO_JUCE_DIR or VANTRO_JUCE_ARCHIVE
# changes: a JUCE that appears later in .cache/ (unpacked by another build folder) would otherwise
# swap the JUCE under its objects and its juceaide.
include ("${CMAKE_CURRENT_LIST_DIR}/JucePin.cmake")
include ("${CMAKE_CURRENT_LIST_DIR}/JucePatch.cmake")

get_filename_component (vantro_repo_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set (vantro_juce_cache "${vantro_repo_root}/.cache/juce-${VANTRO_JUCE_VERSION}")
set (vantro_debian_juce "${vantro_repo_root}/.cache/juce")
# The origin of a tree in .cache/juce-<version>, written when it is made.
set (vantro_juce_origin_file "${vantro_juce_cache}/VANTRO_ORIGIN.txt")

set (VANTRO_JUCE_DIR "" CACHE PATH "A JUCE 8 source tree to build on, used as it is (empty: find the pinned JUCE)")
set (VANTRO_JUCE_ARCHIVE "$ENV{VANTRO_JUCE_ARCHIVE}" CACHE FILEPATH
     "A JUCE ${VANTRO_JUCE_VERSION} release archive to unpack into .cache/ (default: $VANTRO_JUCE_ARCHIVE)")

# Sets <out> to the version in <tree>/CMakeLists.txt's project (JUCE VERSION ...), or empty.
function (vantro_juce_tree_version out tree)
    set (version "")
    if (EXISTS "${tree}/CMakeLists.txt")
        file (STRINGS "${tree}/CMakeLists.txt" project_line REGEX "^project *\\(JUCE VERSION" LIMIT_COUNT 1)
        if (project_line MATCHES "VERSION ([0-9.]+)")
            set (version "${CMAKE_MATCH_1}")
        endif ()
    endif ()
    set (${out} "${version}" PARENT_SCOPE)
endfunction ()

# Checks that the fresh tree <staging> is the pinned version, patches it, writes its origin and
# moves it to the shared cache folder, replacing what was there. <scratch>, the folder that holds
# <staging> (or is it), goes either way.
function (vantro_juce_adopt staging scratch origin)
    vantro_juce_tree_version (version "${staging}")
    if (NOT version STREQUAL VANTRO_JUCE_VERSION)
        file (REMOVE_RECURSE "${scratch}")
        message (FATAL_ERROR "${origin} holds JUCE '${version}', not the pinned ${VANTRO_JUCE_VERSION}")
    endif ()
    vantro_patch_juce (state report "${staging}")
    if (NOT state STREQUAL "in")
        file (REMOVE_RECURSE "${scratch}")
        message (FATAL_ERROR "Our patch does not fit JUCE from ${origin}:\n${report}")
    endif ()
    file (WRITE "${staging}/VANTRO_ORIGIN.txt" "${origin}\n")
    file (REMOVE_RECURSE "${vantro_juce_cache}")
    file (RENAME "${staging}" "${vantro_juce_cache}")
    file (REMOVE_RECURSE "${scratch}")
endfunction ()

# Unpacks <archive> into the cache unless the cache already holds that very archive's tree.
function (vantro_juce_from_archive archive)
    if (NOT EXISTS "${archive}")
        message (FATAL_ERROR "VANTRO_JUCE_ARCHIVE names ${archive}, which does not exist")
    endif ()
    file (SHA256 "${archive}" archive_hash)
    set (origin "archive ${archive} (SHA-256 ${archive_hash})")
    if (EXISTS "${vantro_juce_origin_file}")
        file (STRINGS "${vantro_juce_origin_file}" cached_origin LIMIT_COUNT 1)
        if (cached_origin MATCHES "SHA-256 ${archive_hash}")
            return ()
        endif ()
    endif ()

    message (STATUS "Unpacking JUCE from ${archive}")
    set (unpack_dir "${vantro_juce_cache}.unpacking")
    file (REMOVE_RECURSE "${unpack_dir}")
    file (ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${unpack_dir}")
    # A release archive holds one top folder (JUCE-<version>/); accept a bare tree too.
    file (GLOB top_entries LIST_DIRECTORIES true "${unpack_dir}/*")
    list (LENGTH top_entries entry_count)
    if (entry_count EQUAL 1 AND IS_DIRECTORY "${top_entries}")
        set (tree "${top_entries}")
    else ()
        set (tree "${unpack_dir}")
    endif ()
    vantro_juce_adopt ("${tree}" "${unpack_dir}" "${origin}")
endfunction ()

# Clones the pinned tag into the cache when the repository answers within a few seconds and the
# tag names the pinned commit. Sets <fetched> to TRUE on success, and <why> to the reason otherwise.
function (vantro_juce_from_repository fetched why)
    set (${fetched} FALSE PARENT_SCOPE)
    find_package (Git QUIET)
    if (NOT GIT_EXECUTABLE)
        set (${why} "git was not found" PARENT_SCOPE)
        return ()
    endif ()
    set (git "${CMAKE_COMMAND}" -E env GIT_TERMINAL_PROMPT=0 "${GIT_EXECUTABLE}")

    # A quick question first, so that a machine without a network moves on at once.
    execute_process (COMMAND ${git} ls-remote "${VANTRO_JUCE_REPOSITORY}" "refs/tags/${VANTRO_JUCE_TAG}^{}"
                     "refs/tags/${VANTRO_JUCE_TAG}"
                     TIMEOUT 15
                     RESULT_VARIABLE status
                     OUTPUT_VARIABLE refs
                     ERROR_VARIABLE error
                     OUTPUT_STRIP_TRAILING_WHITESPACE)
    if (NOT status EQUAL 0)
        string (STRIP "${error}" error)
        set (${why} "${VANTRO_JUCE_REPOSITORY} did not answer (${status}: ${error})" PARENT_SCOPE)
        return ()
    endif ()
    if (NOT refs MATCHES "${VANTRO_JUCE_COMMIT}")
        set (${why} "the tag ${VANTRO_JUCE_TAG} at ${VANTRO_JUCE_REPOSITORY} is not commit ${VANTRO_JUCE_COMMIT}" PARENT_SCOPE)
        return ()
    endif ()

    message (STATUS "Cloning JUCE ${VANTRO_JUCE_TAG} from ${VANTRO_JUCE_REPOSITORY}")
    set (clone_dir "${vantro_juce_cache}.cloning")
    file (REMOVE_RECURSE "${clone_dir}")
    execute_process (COMMAND ${git} -c advice.detachedHead=false clone --quiet --depth 1
                             --branch "${VANTRO_JUCE_TAG}" "${VANTRO_JUCE_REPOSITORY}" "${clone_dir}"
                     TIMEOUT 900
                     RESULT_VARIABLE status)
    if (status EQUAL 0)
        execute_process (COMMAND ${git} -C "${clone_dir}" rev-parse HEAD
                         OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif ()
    if (NOT status EQUAL 0 OR NOT head STREQUAL VANTRO_JUCE_COMMIT)
        file (REMOVE_RECURSE "${clone_dir}")
        set (${why} "cloning ${VANTRO_JUCE_REPOSITORY} at ${VANTRO_JUCE_TAG} failed or gave another commit" PARENT_SCOPE)
        return ()
    endif ()
    vantro_juce_adopt ("${clone_dir}" "${clone_dir}"
                       "repository ${VANTRO_JUCE_REPOSITORY}, tag ${VANTRO_JUCE_TAG}, commit ${VANTRO_JUCE_COMMIT}")
    set (${fetched} TRUE PARENT_SCOPE)
endfunction ()

set (vantro_juce_patch_mode "")
set (vantro_juce_request "dir=${VANTRO_JUCE_DIR} archive=${VANTRO_JUCE_ARCHIVE}")
if (NOT VANTRO_JUCE_DIR AND vantro_juce_request STREQUAL "${VANTRO_JUCE_CHOSEN_FOR}"
    AND EXISTS "${VANTRO_JUCE_CHOSEN_TREE}/CMakeLists.txt")
    set (VANTRO_JUCE_TREE "${VANTRO_JUCE_CHOSEN_TREE}")
    set (VANTRO_JUCE_ORIGIN "${VANTRO_JUCE_CHOSEN_ORIGIN}")
    if (VANTRO_JUCE_TREE STREQUAL vantro_debian_juce)
        message (WARNING "This build folder builds on the fallback JUCE in ${vantro_debian_juce}, not the "
                         "pinned upstream JUCE ${VANTRO_JUCE_VERSION}: see its first configure, or start a new "
                         "build folder.")
    endif ()
elseif (VANTRO_JUCE_DIR)
    get_filename_component (VANTRO_JUCE_TREE "${VANTRO_JUCE_DIR}" ABSOLUTE)
    set (VANTRO_JUCE_ORIGIN "VANTRO_JUCE_DIR")
    set (vantro_juce_patch_mode CHECK_ONLY)
else ()
    if (VANTRO_JUCE_ARCHIVE)
        get_filename_component (vantro_archive "${VANTRO_JUCE_ARCHIVE}" ABSOLUTE)
        vantro_juce_from_archive ("${vantro_archive}")
    elseif (NOT EXISTS "${vantro_juce_origin_file}")
        vantro_juce_from_repository (vantro_fetched vantro_fetch_failure)
    endif ()

    if (EXISTS "${vantro_juce_origin_file}")
        set (VANTRO_JUCE_TREE "${vantro_juce_cache}")
        file (STRINGS "${vantro_juce_origin_file}" VANTRO_JUCE_ORIGIN LIMIT_COUNT 1)
    elseif (EXISTS "${vantro_debian_juce}/CMakeLists.txt")
        set (VANTRO_JUCE_TREE "${vantro_debian_juce}")
        set (VANTRO_JUCE_ORIGIN "Debian's source package (fallback)")
        message (WARNING
                 "Building on the fallback JUCE in ${vantro_debian_juce}, not the pinned upstream JUCE "
                 "${VANTRO_JUCE_VERSION}: no VANTRO_JUCE_DIR, no VANTRO_JUCE_ARCHIVE, and ${vantro_fetch_failure}. "
                 "Debian's JUCE switches the Audio Unit off. To build on ${VANTRO_JUCE_VERSION}, configure "
                 "on a machine that reaches JUCE's repository, or name a release archive: "
                 "-DVANTRO_JUCE_ARCHIVE=/path/to/JUCE-${VANTRO_JUCE_VERSION}.tar.gz")
    else ()
        message (FATAL_ERROR
                 "No JUCE: no VANTRO_JUCE_DIR, no VANTRO_JUCE_ARCHIVE, ${vantro_fetch_failure}, and no Debian "
                 "JUCE in ${vantro_debian_juce}. Name a JUCE ${VANTRO_JUCE_VERSION} release archive "
                 "(-DVANTRO_JUCE_ARCHIVE=...), a JUCE tree (-DVANTRO_JUCE_DIR=...), or run scripts/setup.sh "
                 "on Debian.")
    endif ()
endif ()

if (NOT EXISTS "${VANTRO_JUCE_TREE}/CMakeLists.txt")
    message (FATAL_ERROR "No JUCE tree at ${VANTRO_JUCE_TREE}")
endif ()
set (VANTRO_JUCE_CHOSEN_FOR "${vantro_juce_request}" CACHE INTERNAL "The JUCE sources named when the tree was chosen")
set (VANTRO_JUCE_CHOSEN_TREE "${VANTRO_JUCE_TREE}" CACHE INTERNAL "The JUCE tree this build folder took")
set (VANTRO_JUCE_CHOSEN_ORIGIN "${VANTRO_JUCE_ORIGIN}" CACHE INTERNAL "Where that tree came from")
vantro_juce_tree_version (VANTRO_JUCE_TREE_VERSION "${VANTRO_JUCE_TREE}")
vantro_patch_juce (VANTRO_JUCE_PATCH_STATE VANTRO_JUCE_PATCH_REPORT "${VANTRO_JUCE_TREE}" ${vantro_juce_patch_mode})
