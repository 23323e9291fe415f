# Sources of the vertical drains, the creep forms, the stress file and the self-weight
# deposition, which build into the core and control libraries.
set(BERMWISE_ENGINE_EXT_CORE_SOURCES
    core/kv_Barron.cpp
    core/kv_calc_creep.cpp
)
set(BERMWISE_ENGINE_EXT_CONTROL_SOURCES
    control/Kv_Load_stressfile.cpp
    control/kv_UGMain_selfweight.cpp
    control/kv_UGMain_stressfile.cpp
)
