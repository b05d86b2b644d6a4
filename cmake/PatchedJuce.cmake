# The framework the build compiles: Debian's JUCE (the version patches/juce/VERSION names) with
# the project's changes to it (patches/juce, see the README), copied into .juce/modules of the tree
# by scripts/juce-patches.sh (which scripts/setup.sh runs). Does what the framework's own package
# configuration does (find_package(JUCE)), with the patched copy as the modules folder: its CMake
# helpers, its juceaide tool and a target for each module. Configuring stops when the copy is
# missing or was made from other patches or another framework. Included by the product's build and
# by the fuzzers' own.
include_guard(GLOBAL)

get_filename_component(QUOR_ROOT_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(STRINGS ${QUOR_ROOT_DIR}/patches/juce/VERSION QUOR_JUCE_VERSION LIMIT_COUNT 1)
string(STRIP "${QUOR_JUCE_VERSION}" QUOR_JUCE_VERSION)
set(QUOR_JUCE_CMAKE_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${QUOR_JUCE_VERSION})
if(NOT EXISTS ${QUOR_JUCE_CMAKE_DIR}/JUCEUtils.cmake)
    file(GLOB QUOR_JUCE_CMAKE_DIR LIST_DIRECTORIES TRUE /usr/lib/*/cmake/JUCE-${QUOR_JUCE_VERSION})
endif()
if(NOT QUOR_JUCE_CMAKE_DIR OR NOT EXISTS ${QUOR_JUCE_CMAKE_DIR}/JUCEUtils.cmake)
    message(FATAL_ERROR "JUCE ${QUOR_JUCE_VERSION}'s CMake support is not installed (juce-modules-source, juce-tools): "
                        "run scripts/setup.sh")
endif()

set(QUOR_JUCE_COPY ${QUOR_ROOT_DIR}/.juce)

# Whether the copy was made from what is here now (the patches, the framework, its package): the
# script that makes it compares its stamp, so that the two never disagree on what counts.
execute_process(COMMAND bash ${QUOR_ROOT_DIR}/scripts/juce-patches.sh --check
                RESULT_VARIABLE QUOR_JUCE_CHECK ERROR_VARIABLE QUOR_JUCE_CHECK_MESSAGE
                ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT QUOR_JUCE_CHECK EQUAL 0)
    message(FATAL_ERROR "${QUOR_JUCE_CHECK_MESSAGE}\n"
                        "Run scripts/setup.sh (or scripts/juce-patches.sh), then configure again.")
endif()
# A changed, added or removed patch, a copy made again or the framework's package installed again
# configures the build again (and the check above then says what to do).
file(GLOB QUOR_JUCE_PATCHES CONFIGURE_DEPENDS ${QUOR_ROOT_DIR}/patches/juce/*.patch)
file(GLOB QUOR_JUCE_PACKAGE_LISTS /var/lib/dpkg/info/juce-modules-source*.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUOR_JUCE_COPY}/stamp ${QUOR_JUCE_PATCHES}
             ${QUOR_ROOT_DIR}/patches/juce/VERSION ${QUOR_ROOT_DIR}/scripts/juce-patches.sh ${QUOR_JUCE_PACKAGE_LISTS})

# What the package's JUCEConfig.cmake sets up, with the patched copy for the modules.
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/juce/juceaide)
endif()
include(${QUOR_JUCE_CMAKE_DIR}/LV2_HELPER.cmake)
set(JUCE_MODULES_DIR ${QUOR_JUCE_COPY}/modules CACHE INTERNAL "The path to JUCE modules")
include(${QUOR_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake)
include(${QUOR_JUCE_CMAKE_DIR}/JUCEUtils.cmake)
foreach(module juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_plugin_client
               juce_audio_processors juce_audio_utils juce_box2d juce_core juce_cryptography juce_data_structures
               juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra juce_opengl juce_osc
               juce_product_unlocking juce_video)
    juce_add_module(${JUCE_MODULES_DIR}/${module} ALIAS_NAMESPACE juce)
endforeach()
