# The portable core's sources, relative to the top of the source tree: the one
# list that the host build, the DOS build and the freestanding check compile.
# Folders bottom first, as the layers stand.
set(WEXAIMGR_CORE_SOURCES
  src/buffers/file_buffers.cpp
  src/base/dos_failures.cpp
  src/base/message_catalog.cpp
  src/base/process_values.cpp
  src/files/channels.cpp
  src/files/full_path.cpp
  src/extract/block_kernels.cpp
  src/extract/marker_blocks.cpp
  src/extract/marker_blocks_neon.cpp
  src/extract/marker_blocks_wasm.cpp
  src/extract/marker_blocks_x86.cpp
  src/extract/marker_scan.cpp
  src/extract/picture_copy.cpp
  src/run/fault_location.cpp
  src/run/field_rules.cpp
  src/run/keyboard.cpp
  src/run/line_editor.cpp
  src/run/output_names.cpp
  src/run/run_sequence.cpp
  src/run/screen.cpp
  src/process/error_stop.cpp
  src/process/process.cpp
  src/process/restoring_steps.cpp
)
# The folders that hold them, bottom first; every source in them is on the
# list. Each folder is a layer that uses only the layers before it.
set(WEXAIMGR_CORE_FOLDERS src/buffers src/base src/files src/extract src/run src/process)
