# Sources of the vertical drains, the creep forms, the stress file and the self-weight
# deposition, which build into the core and control libraries.
set(BERMWISE_ENGINE_EXT_CORE_SOURCES
)
set(BERMWISE_ENGINE_EXT_CONTROL_SOURCES
)
