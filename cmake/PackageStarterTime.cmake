# Run by CPack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS).
#
# With SOURCE_DATE_EPOCH set, CPack gives every file in the package that
# time; the starter rate files and UN tables must keep the instant their
# rates were set, which the update label shows. So the package is unpacked,
# those files get their time back, and dpkg-deb packs it again: it sorts the
# entries, owns them by root and clamps times to SOURCE_DATE_EPOCH, which
# leaves the earlier publishing time as it is.
#
# The control file's Installed-Size is counted again here, as dpkg-gencontrol
# counts it: each regular file its size in KiB rounded up, each link and
# folder 1. CPack follows the launcher links in bin/ and counts each
# executable twice.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(root "${package}.tree")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND sh -c "umask 022 && dpkg-deb --raw-extract \"$1\" \"$2\""
                            sh "${package}" "${root}"
                    RESULT_VARIABLE result)
    if(result)
        message(FATAL_ERROR "cannot unpack ${package}")
    endif()
    # CPack stages the files under the packer's umask and keeps its folder
    # modes: folders become 0755, and no file is writable but by its owner or
    # unreadable by anyone (the package's files are 0644 and 0755).
    execute_process(COMMAND chmod -R u+rw,go-w,a+rX "${root}" RESULT_VARIABLE result)
    if(result)
        message(FATAL_ERROR "cannot set the modes in ${root}")
    endif()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
    set(installed_size 1) # the root folder
    foreach(entry IN LISTS entries)
        file(RELATIVE_PATH path "${root}" "${entry}")
        if(path STREQUAL "DEBIAN" OR path MATCHES "^DEBIAN/")
            continue()
        endif()
        if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
            math(EXPR installed_size "${installed_size} + 1")
        else()
            file(SIZE "${entry}" bytes)
            math(EXPR installed_size "${installed_size} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    file(READ "${root}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${installed_size}\n"
                         control "${control}")
    file(WRITE "${root}/DEBIAN/control" "${control}")
    foreach(kind RATES WORLD_RATES)
        foreach(file IN LISTS CPACK_VALLUMO_STARTER_${kind})
            execute_process(
                COMMAND touch -m -d "${CPACK_VALLUMO_STARTER_${kind}_TIME}" "${root}/${file}"
                RESULT_VARIABLE result)
            if(result)
                message(FATAL_ERROR "cannot set the time of ${file}")
            endif()
        endforeach()
    endforeach()
    execute_process(
        COMMAND sh -c "umask 022 && dpkg-deb --root-owner-group -Zxz --build \"$1\" \"$2\""
                sh "${root}" "${package}"
        OUTPUT_QUIET
        RESULT_VARIABLE result)
    file(REMOVE_RECURSE "${root}")
    if(result)
        message(FATAL_ERROR "cannot pack ${package} again")
    endif()
endforeach()
