# Sources of the vertical drains, the creep forms, the stress file and the self-weight
# deposition, which build into the core and control libraries.
set(BERMWISE_ENGINE_EXT_CORE_SOURCES
    core/drains.cpp
    core/creep.cpp
)
set(BERMWISE_ENGINE_EXT_CONTROL_SOURCES
    control/stress_file_loads.cpp
    control/self_weight.cpp
    control/stress_file.cpp
)
