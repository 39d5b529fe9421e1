# Writes the help2man include file with a COMMANDS section: the help of every command of the built
# program, as `tarvelin help COMMAND` shows it, kept as laid out.
#   cmake -DTARVELIN=path/to/tarvelin -DOUTPUT=commands.h2m -P ManCommands.cmake

cmake_minimum_required(VERSION 3.25)

# The roff of a help text shown as it is: backslashes escaped, no line taken as a request.
function(roff_lines text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(help_section words out)
    string(REPLACE ";" " " title "${words}")
    execute_process(COMMAND ${TARVELIN} help ${words} OUTPUT_VARIABLE help RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "tarvelin help ${title} failed")
    endif()
    roff_lines("${help}" help)
    set(${out} ".SS ${title}\n.nf\n${help}.fi\n" PARENT_SCOPE)
endfunction()

# The command names are the completions of an empty word after the program name.
execute_process(COMMAND ${TARVELIN} __complete -- "" OUTPUT_VARIABLE commands)
string(REPLACE "\n" ";" commands "${commands}")
set(text "[COMMANDS]\n")
foreach(command IN LISTS commands)
    if(command STREQUAL "" OR command STREQUAL "help")
        continue()
    endif()
    help_section("${command}" section)
    string(APPEND text "${section}")
    # A command with commands of its own (splash) has its usage end in COMMAND.
    execute_process(COMMAND ${TARVELIN} help ${command} OUTPUT_VARIABLE help)
    if(help MATCHES "Usage: [^\n]* COMMAND\n")
        execute_process(COMMAND ${TARVELIN} __complete ${command} -- "" OUTPUT_VARIABLE subs)
        string(REPLACE "\n" ";" subs "${subs}")
        foreach(sub IN LISTS subs)
            if(NOT sub STREQUAL "")
                help_section("${command};${sub}" section)
                string(APPEND text "${section}")
            endif()
        endforeach()
    endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
