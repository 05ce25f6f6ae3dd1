# Prints a .COM's size and how its 64 KiB segment is used (com.ld has
# already refused a program that does not fit).
file(SIZE "${COM}" bytes)
execute_process(COMMAND nm "${ELF}" OUTPUT_VARIABLE symbols)
string(REGEX MATCH "([0-9a-f]+) [A-Za-z] __bss_end" found "${symbols}")
math(EXPR data_end "0x${CMAKE_MATCH_1}")
string(REGEX MATCH "([0-9a-f]+) [A-Za-z] __stack_top" found "${symbols}")
math(EXPR stack_top "0x${CMAKE_MATCH_1}")
math(EXPR free "65536 - ${stack_top}")
get_filename_component(name "${COM}" NAME)
message("${name}: ${bytes} bytes; code and data up to offset ${data_end}, "
        "the 2048-byte stack up to ${stack_top}, ${free} bytes of the 64 KiB segment free")
