# Keeps Qt Widgets out of the targets that hold logic: the device library and
# the client's protocol, conversion and other window-free parts report to the
# windows through signals or callbacks and never link a widget library.
#
#   kozu_forbid_widgets(<target>...)
#
# Fails the configuration when one of the targets links Qt5::Widgets, directly
# or through any target it links (privately or publicly). Call it after every
# target in the check's reach is defined.

function(_kozu_widget_path target path out)
    # By name too: the library may not have been looked for yet.
    if(target MATCHES "^Qt5?::Widgets$")
        set(${out} "${path}" PARENT_SCOPE)
        return()
    endif()
    if(NOT TARGET "${target}")
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    get_target_property(aliased "${target}" ALIASED_TARGET)
    if(aliased)
        set(target "${aliased}")
    endif()
    if(target STREQUAL "Qt5::Widgets")
        set(${out} "${path}" PARENT_SCOPE)
        return()
    endif()
    get_property(seen GLOBAL PROPERTY _KOZU_WIDGET_CHECK_SEEN)
    if("${target}" IN_LIST seen)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY _KOZU_WIDGET_CHECK_SEEN "${target}")

    set(links "")
    get_target_property(type "${target}" TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own "${target}" LINK_LIBRARIES)
        if(own)
            list(APPEND links ${own})
        endif()
    endif()
    get_target_property(iface "${target}" INTERFACE_LINK_LIBRARIES)
    if(iface)
        list(APPEND links ${iface})
    endif()
    foreach(item IN LISTS links)
        # A private dependency of a static library shows as $<LINK_ONLY:x>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item MATCHES "^\\$<" OR item MATCHES "^-")
            continue()
        endif()
        _kozu_widget_path("${item}" "${path} -> ${item}" found)
        if(found)
            set(${out} "${found}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

function(kozu_forbid_widgets)
    foreach(target IN LISTS ARGN)
        if(NOT TARGET "${target}")
            message(FATAL_ERROR "kozu_forbid_widgets: no target ${target}")
        endif()
        set_property(GLOBAL PROPERTY _KOZU_WIDGET_CHECK_SEEN "")
        _kozu_widget_path("${target}" "${target}" found)
        if(found)
            message(FATAL_ERROR
                "${target} must not link Qt Widgets (${found}); let it report to the "
                "window through a signal or a callback")
        endif()
    endforeach()
endfunction()
