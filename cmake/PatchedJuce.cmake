# The framework the build compiles: Debian's JUCE 7.0.5 with the project's changes to it
# (patches/juce, see the README), copied into .juce/modules of the tree by scripts/juce-patches.sh
# (which scripts/setup.sh runs). Does what the framework's own package configuration does
# (find_package(JUCE)), with the patched copy as the modules folder: its CMake helpers, its
# juceaide tool and a target for each module. Configuring stops when the copy is missing or was
# made from other patches. Included by the product's build and by the fuzzers' own.
include_guard(GLOBAL)

set(QUOR_JUCE_VERSION 7.0.5)
set(QUOR_JUCE_CMAKE_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${QUOR_JUCE_VERSION})
if(NOT EXISTS ${QUOR_JUCE_CMAKE_DIR}/JUCEUtils.cmake)
    file(GLOB QUOR_JUCE_CMAKE_DIR LIST_DIRECTORIES TRUE /usr/lib/*/cmake/JUCE-${QUOR_JUCE_VERSION})
endif()
if(NOT QUOR_JUCE_CMAKE_DIR OR NOT EXISTS ${QUOR_JUCE_CMAKE_DIR}/JUCEUtils.cmake)
    message(FATAL_ERROR "JUCE ${QUOR_JUCE_VERSION}'s CMake support is not installed (juce-modules-source, juce-tools): "
                        "run scripts/setup.sh")
endif()

get_filename_component(QUOR_ROOT_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(QUOR_JUCE_COPY ${QUOR_ROOT_DIR}/.juce)

# The stamp scripts/juce-patches.sh writes: the version, then each patch's name and hash.
file(GLOB QUOR_JUCE_PATCHES CONFIGURE_DEPENDS ${QUOR_ROOT_DIR}/patches/juce/*.patch)
list(SORT QUOR_JUCE_PATCHES)
set(QUOR_JUCE_STAMP "juce ${QUOR_JUCE_VERSION}\n")
foreach(patch IN LISTS QUOR_JUCE_PATCHES)
    get_filename_component(name ${patch} NAME)
    file(SHA256 ${patch} hash)
    string(APPEND QUOR_JUCE_STAMP "${name} ${hash}\n")
endforeach()
set(QUOR_JUCE_MADE_STAMP "")
if(EXISTS ${QUOR_JUCE_COPY}/stamp AND IS_DIRECTORY ${QUOR_JUCE_COPY}/modules)
    file(READ ${QUOR_JUCE_COPY}/stamp QUOR_JUCE_MADE_STAMP)
endif()
if(NOT QUOR_JUCE_MADE_STAMP STREQUAL QUOR_JUCE_STAMP)
    message(FATAL_ERROR "The framework's patched modules (${QUOR_JUCE_COPY}/modules) are missing or older than "
                        "patches/juce: run scripts/setup.sh (or scripts/juce-patches.sh), then configure again.")
endif()
# A changed, added or removed patch, or a copy made again, configures the build again (and the
# check above then says what to do).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUOR_JUCE_COPY}/stamp ${QUOR_JUCE_PATCHES})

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
